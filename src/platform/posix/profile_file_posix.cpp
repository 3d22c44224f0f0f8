#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/ini_syntax.h"
#include "platform/posix/private_files.h"
#include "platform/profile_file.h"

namespace jiema {
namespace {

// $HOME when it is an absolute path, else the home folder of the user's entry in the password
// database (a service or a cron job may run without HOME); empty when neither is known.
std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return home;
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

std::filesystem::path ProgramConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "jiema";
  }
  const std::filesystem::path home = HomeFolder();
  return home.empty() ? home : home / ".config" / "jiema";
}

std::string PrepareConfigFolder(const std::filesystem::path& folder) {
  return MakePrivateFolder(folder);
}

bool PreparePrivateDataFile(const std::filesystem::path& file) {
  if (!MakePrivateFolder(file.parent_path()).empty()) {
    return false;
  }
  CreateFilePrivately(file, {});  // false when it exists already, which is fine
  // A file made by another program or an older one may be open to others; so may the logs a
  // database keeps beside it.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path beside = file;
    beside += suffix;
    TightenExistingFile(beside);
  }
  return true;
}

std::filesystem::path CredentialsFile(const std::filesystem::path& folder) {
  return folder / "平台配置.ini";
}

std::string ReadIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key) {
  TightenExistingFolder(file.parent_path());
  const auto content = ReadPrivateFile(file, OpenToOthers::kTighten);
  return content ? ini::ValueIn(*content, section, key) : std::string();
}

bool WriteIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value) {
  // A line break in a name or value would make lines of its own and corrupt the file.
  for (const auto text : {section, key, value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      return false;
    }
  }
  const std::string content = ini::WithValue(
      ReadPrivateFile(file, OpenToOthers::kTighten).value_or(std::string()), section, key, value, "\n");
  return EnsurePrivateFolder(file.parent_path()) && ReplaceFilePrivately(file, content);
}

}  // namespace jiema
