#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ini_syntax.h"
#include "platform/profile_file.h"
#include "platform/win32/private_files_win32.h"

namespace jiema {
namespace {

// The whole content of a file, or nullopt when it cannot be read (missing included).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::string content;
  char buffer[4096];
  DWORD read = 0;
  bool ok = true;
  while ((ok = ReadFile(handle, buffer, sizeof buffer, &read, nullptr) != 0) && read > 0) {
    content.append(buffer, read);
    if (content.size() > (1u << 20)) {
      ok = false;  // no credentials file is this large
      break;
    }
  }
  CloseHandle(handle);
  return ok ? std::optional<std::string>(std::move(content)) : std::nullopt;
}

// Writes `content` over the file in place, so that its owner-only access list stays.
bool WriteWholeFile(const std::filesystem::path& file, const std::string& content) {
  const HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  const bool ok =
      WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) != 0 &&
      written == content.size() && SetEndOfFile(handle) != 0;
  CloseHandle(handle);
  return ok;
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
  // A wide name: the file is 平台配置.ini whatever code page the system uses for other programs.
  return folder / std::filesystem::path(u8"平台配置.ini");
}

// The file goes through the wide file API (its name and folder may hold any character); its content
// is the code-page-936 bytes of the texts, with the profile API's syntax and CR LF line ends.
std::string ReadIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key) {
  const std::optional<std::string> content = ReadWholeFile(file);
  return content ? ini::ValueIn(*content, section, key) : std::string();
}

bool WriteIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value) {
  for (const auto text : {section, key, value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      return false;
    }
  }
  // A new file is made this user's alone first; it is then written in place.
  CreateOwnerOnlyFile(file);
  const std::string content =
      ini::WithValue(ReadWholeFile(file).value_or(std::string()), section, key, value, "\r\n");
  return WriteWholeFile(file, content);
}

}  // namespace jiema
