#include "app/settings.h"

#include <cstdlib>
#include <fstream>

#include "app/local_text.h"
#include "platform/ini_syntax.h"
#include "platform/profile_file.h"

namespace jiema {
namespace {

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
  const char* chosen = std::getenv("JIEMA_SETTINGS");
  if (chosen != nullptr && chosen[0] != '\0') {
    return std::filesystem::path(chosen);
  }
  return ProgramConfigFolder() / "jiema-settings.ini";
}

Settings ParseSettings(std::string_view text) {
  Settings settings = DefaultSettings();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  bool in_section = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') {
      continue;
    }
    if (line.front() == '[') {
      const auto close = line.find(']');
      in_section =
          close != std::string_view::npos && ini::SameName(Trim(line.substr(1, close - 1)), "settings");
      continue;
    }
    const auto equals = line.find('=');
    if (!in_section || equals == std::string_view::npos) {
      continue;
    }
    if (std::string* field = Field(settings, Trim(line.substr(0, equals)))) {
      *field = Local(WithoutComment(line.substr(equals + 1)));
    }
  }
  return settings;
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
  return ParseSettings(text);
}

}  // namespace jiema
