#include "app/settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

#include "app/local_text.h"
#include "platform/ini_syntax.h"
#include "platform/profile_file.h"

namespace jiema {
namespace {

// Stripping "\r" lets files with CRLF line ends parse like those with LF.
std::string_view Trim(std::string_view text) {
  return ini::Trim(text, " \t\r");
}

// A value ends where a comment starts: ";" or "#" after a space or tab.
std::string_view WithoutComment(std::string_view value) {
  for (std::size_t i = 1; i < value.size(); ++i) {
    if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
      value = value.substr(0, i);
      break;
    }
  }
  return Trim(value);
}

// Looks the name up in a table of member pointers, so a further text setting needs only a row here
// and its default. Returns null for other names, which lets the caller try the settings that are
// not plain texts.
std::string* Field(Settings& settings, std::string_view name) {
  struct Entry {
    std::string_view name;
    std::string Settings::*member;
  };
  static constexpr Entry kFields[] = {
      {"ApiBaseUrl", &Settings::ApiBaseUrl},
      {"VersionCheckUrl", &Settings::VersionCheckUrl},
      {"DownloadSite", &Settings::DownloadSite},
      {"ShopUrl", &Settings::ShopUrl},
      {"SupportContactUrl", &Settings::SupportContactUrl},
      {"SupportHandle", &Settings::SupportHandle},
  };
  for (const auto& entry : kFields) {
    if (ini::SameName(entry.name, name)) {
      return &(settings.*entry.member);
    }
  }
  return nullptr;
}

// A positive whole number of bytes; anything else keeps `fallback`.
std::size_t ByteCount(std::string_view text, std::size_t fallback) {
  std::size_t value = 0;
  // from_chars stops at the first non-digit, so "64k" parses as 64 with the end short of the text;
  // the end check then rejects it. Signs, overflow, an empty text and zero also yield the
  // fallback.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : fallback;
}

}  // namespace

Settings DefaultSettings() {
  Settings settings;
  settings.ApiBaseUrl = "http://api.jiema.example";
  // Written without a scheme: the version check goes out as plain HTTP on port 80.
  settings.VersionCheckUrl = "api.jiema.example/api/version/check";
  settings.DownloadSite = "http://www.jiema.example";
  settings.ShopUrl = "http://shop.jiema.example";
  settings.SupportContactUrl = "http://support.jiema.example";
  settings.SupportHandle = "@jiema_support";
  return settings;
}

std::filesystem::path SettingsFile() {
  // The environment variable wins over the configuration folder; set but empty, it counts as
  // unset.
  const char* chosen = std::getenv("JIEMA_SETTINGS");
  if (chosen != nullptr && chosen[0] != '\0') {
    return std::filesystem::path(chosen);
  }
  const std::filesystem::path folder = ProgramConfigFolder();
  return folder.empty() ? folder : folder / "jiema-settings.ini";  // no folder: the built-in values
}

Settings ParseSettings(std::string_view text) {
  Settings settings = DefaultSettings();
  // A UTF-8 byte order mark would otherwise stick to the first line and hide a section header
  // there.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  bool inSection = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline leaves the rest empty, which ends the loop after that line is
    // handled.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') {
      continue;
    }
    if (line.front() == '[') {
      const auto close = line.find(']');
      // Each header decides anew: another name or a missing "]" switches assignment off until the
      // next settings header. The line starts with "[", so close is at least 1 and the length
      // cannot wrap below zero.
      inSection =
          close != std::string_view::npos && ini::SameName(Trim(line.substr(1, close - 1)), "settings");
      continue;
    }
    // The first "=" separates name and value, so an address with "=" in its query stays whole.
    const auto equals = line.find('=');
    if (!inSection || equals == std::string_view::npos) {
      continue;
    }
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view value = WithoutComment(line.substr(equals + 1));
    // When a name is repeated, the later line wins. These texts go through Local, while CaFile
    // below keeps the bytes of the file.
    if (std::string* field = Field(settings, name)) {
      *field = Local(value);
    } else if (ini::SameName(name, "CaFile")) {
      settings.CaFile = std::string(value);
    } else if (ini::SameName(name, "MaxReplyBytes")) {
      // The current value is the fallback, so a malformed line leaves the default or an earlier
      // good line in force.
      settings.MaxReplyBytes = ByteCount(value, settings.MaxReplyBytes);
    } else if (ini::SameName(name, "CodeSound")) {
      // Only the exact text "1" switches this on; "true" or an empty value switches it off.
      settings.CodeSound = value == "1";
    }
  }
  return settings;
}

bool SendsSecretsInClear(std::string_view apiBaseUrl) {
  std::string_view rest = Trim(apiBaseUrl);
  const auto schemeEnd = rest.find("://");
  if (schemeEnd != std::string_view::npos) {
    if (ini::SameName(rest.substr(0, schemeEnd), "https")) {
      return false;
    }
    rest.remove_prefix(schemeEnd + 3);
  }
  // The path goes first, so that an "@" or ":" in it is not taken for part of the host.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  rest = rest.substr(rest.find('@') == std::string_view::npos ? 0 : rest.find('@') + 1);
  std::string_view host = rest;
  // A bracketed IPv6 host contains colons itself, so it is cut at "]" and not at the first ":".
  if (host.starts_with("[")) {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (ini::SameName(host, "localhost") || host == "[::1]") {
    return false;
  }
  // 127.0.0.0/8, written as four decimal numbers.
  int parts = 0;
  // True while the current part has at least one digit, so "127..1" and "127.0.0." do not pass as
  // addresses. A letter ends the scan at once, which keeps a name such as "127.0.0.1.example" from
  // counting as loopback.
  bool digits = false;
  for (const char c : host) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && digits) {
      ++parts;
      digits = false;
    } else {
      return true;
    }
  }
  return !(host.starts_with("127.") && parts == 3 && digits);
}

Settings LoadSettings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return DefaultSettings();
  }
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  Settings settings = ParseSettings(text);
  // A relative certificate file is the settings file's neighbour, never whatever the current folder
  // holds.
  const std::filesystem::path caFile(
      std::u8string(reinterpret_cast<const char8_t*>(settings.CaFile.data()), settings.CaFile.size()));
  if (!settings.CaFile.empty() && caFile.is_relative()) {
    std::error_code error;
    const std::u8string resolved = (std::filesystem::absolute(file, error).parent_path() / caFile).u8string();
    settings.CaFile.assign(resolved.begin(), resolved.end());
  }
  return settings;
}

}  // namespace jiema
