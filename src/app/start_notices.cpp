#include "app/start_notices.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/app_context.h"
#include "app/local_text.h"
#include "platform/http_transport.h"
#include "platform/profile_file.h"

namespace jiema {

std::string ConfigFolderProblem(const CredentialStore& credentials) {
  return PrepareConfigFolder(credentials.folder());
}

std::string CaFileProblem(const Settings& settings, std::string_view caFileTaken) {
  if (settings.CaFile.empty() || settings.CaFile == caFileTaken) {
    return {};
  }
  // The setting is UTF-8 on every system; a plain std::string path would be read in the ANSI code
  // page on Windows.
  const std::filesystem::path file(
      std::u8string(reinterpret_cast<const char8_t*>(settings.CaFile.data()), settings.CaFile.size()));
  if (const std::string why = TrustedFileProblem(file); !why.empty()) {
    return "the certificate file " + settings.CaFile + " (CaFile) " + why;
  }
  std::error_code error;
  bool readable = std::filesystem::is_regular_file(file, error);
  if (readable) {
    // The first bytes tell: this runs on the window thread, and what the file holds is the
    // transport's to judge.
    std::ifstream in(file, std::ios::binary);
    char buffer[512];
    in.read(buffer, sizeof buffer);
    readable = in.gcount() > 0 || (in.eof() && !in.bad());
  }
  return "the certificate file " + settings.CaFile + " (CaFile) " +
         (readable ? "holds no certificate that could be taken" : "cannot be read");
}

std::vector<std::string> StartNotices(const AppContext& context) {
  std::vector<std::string> notices;
  if (SendsSecretsInClear(context.settings().ApiBaseUrl)) {
    notices.push_back(Local("接口地址不是https，密码与令牌以明文传输"));
  }
  if (const std::string why = ConfigFolderProblem(context.credentials()); !why.empty()) {
    notices.push_back(Local("配置文件夹不可用，账号与密码不会保存：") + Local(why));
  }
  if (const std::string why = CaFileProblem(context.settings(), platform::AdditionalTrustedCaFile());
      !why.empty()) {
    notices.push_back(Local("证书文件未加入信任，只信任系统的证书：") + Local(why));
  }
  return notices;
}

std::string StartNoticeStatusText(const std::vector<std::string>& notices) {
  std::string text;
  for (const std::string& notice : notices) {
    text += (text.empty() ? Local("当前状态：") : Local("；")) + notice;
  }
  return text;
}

}  // namespace jiema
