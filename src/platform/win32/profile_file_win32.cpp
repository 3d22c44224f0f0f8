#include <windows.h>

#include <vector>

#include "platform/profile_file.h"
#include "platform/win32/private_files_win32.h"

namespace jiema {
namespace {

// The ANSI form of a path, for the ANSI profile API.
std::string AnsiPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), ansi.data(), size, nullptr,
                        nullptr);
  }
  return ansi;
}

std::filesystem::path FromAnsi(const std::string& ansi) {
  const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), size);
  }
  return std::filesystem::path(wide);
}

}  // namespace

std::filesystem::path ProgramConfigFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return {};
    }
    if (length < buffer.size()) {
      return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string PrepareConfigFolder(const std::filesystem::path&) {
  return {};  // the folder of the executable, as the system's installer set it up
}

bool PreparePrivateDataFile(const std::filesystem::path& file) {
  // Beside the executable, as the saved credentials are; a new file is this user's alone.
  CreateOwnerOnlyFile(file);  // false when it exists already, which is fine
  return true;
}

std::string TrustedFileProblem(const std::filesystem::path&) {
  return {};  // no certificate file is taken: the system's stores decide
}

std::filesystem::path CredentialsFile(const std::filesystem::path& folder) {
  // The file name goes to the ANSI file API as its code-page-936 bytes, so on a Chinese system the
  // file is called 平台配置.ini; elsewhere the same bytes name it consistently for reading and writing.
  return FromAnsi(AnsiPath(folder) + "\\\xC6\xBD\xCC\xA8\xC5\xE4\xD6\xC3.ini");
}

std::string ReadIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key) {
  const std::string path = AnsiPath(file);
  const std::string sectionText(section);
  const std::string keyText(key);
  std::vector<char> buffer(1024);
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(sectionText.c_str(), keyText.c_str(), "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), path.c_str());
    if (length + 1 < buffer.size()) {
      return std::string(buffer.data(), length);
    }
    if (buffer.size() >= (1u << 20)) {
      return {};
    }
    buffer.resize(buffer.size() * 4);
  }
}

bool WriteIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value) {
  for (const auto text : {section, key, value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      return false;
    }
  }
  // A new file is made this user's alone first; the profile API then writes into it.
  CreateOwnerOnlyFile(FromAnsi(AnsiPath(file)));
  return WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                    std::string(value).c_str(), AnsiPath(file).c_str()) != 0;
}

}  // namespace jiema
