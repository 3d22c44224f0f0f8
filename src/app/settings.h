#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace jiema {

// Where the client finds the service and what it shows as its links. Texts are code page 936 at run
// time. The member names are the names of the settings in the settings file.
// NOLINTBEGIN(readability-identifier-naming)
struct Settings {
  std::string ApiBaseUrl;         // scheme and host of the service API; endpoint paths are appended
  std::string VersionCheckUrl;    // GET target of the version check
  std::string DownloadSite;       // opened and named when the version is refused
  std::string ShopUrl;            // card-key shop
  std::string SupportContactUrl;  // customer-service chat
  std::string SupportHandle;      // customer-service handle shown in the main window's caption
  // Certificates (PEM file) trusted beside the system's own, for a service whose certificate a
  // private authority signed (Linux; Windows trusts its certificate stores). A path, kept as UTF-8;
  // LoadSettings makes a relative one relative to the settings file's folder.
  std::string CaFile;
  // The largest reply (header block and body) a request accepts; a larger one fails as no reply.
  std::size_t MaxReplyBytes = std::size_t{16} << 20;
  // "1": a code arriving while the window is in the background also plays the system's notification
  // sound (the window always asks for attention).
  bool CodeSound = false;
};
// NOLINTEND(readability-identifier-naming)

// The built-in values (placeholders under .example: a real deployment names its service in the
// settings file).
Settings DefaultSettings();

// The settings file: the path in the environment variable JIEMA_SETTINGS when it is set, otherwise
// "jiema-settings.ini" in the program's configuration folder.
std::filesystem::path SettingsFile();

// The built-in values, each replaced by the file's value when the file names it. The file is UTF-8
// text (a byte-order mark is allowed) in INI form, section [settings], lines "Name = value"; ";" or "#"
// start a comment at the beginning of a line or after a space. A missing or unreadable file leaves the
// built-in values.
Settings LoadSettings(const std::filesystem::path& file);

// The same from the text of such a file.
Settings ParseSettings(std::string_view utf8Text);

// Whether requests to `apiBaseUrl` carry the password and the session token readable on the way:
// any scheme but https, unless the host is this machine's loopback (localhost, 127.0.0.0/8, [::1]),
// where nothing leaves the machine.
bool SendsSecretsInClear(std::string_view apiBaseUrl);

}  // namespace jiema
