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

using ini::SameName;
using ini::Trim;

std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    auto end = content.find('\n', start);
    if (end == std::string::npos) {
      end = content.size();
    }
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') {
    return std::nullopt;
  }
  const auto close = line.find(']');
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  return Trim(line.substr(1, close - 1));
}

// Whether `line` assigns `key`; the value goes to `value`.
bool KeyOf(std::string_view line, std::string_view key, std::string_view* value) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos || !SameName(Trim(line.substr(0, equals)), key)) {
    return false;
  }
  *value = Trim(line.substr(equals + 1));
  return true;
}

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
  if (!content) {
    return {};
  }
  bool inSection = false;
  for (const auto& line : SplitLines(*content)) {
    if (const auto name = SectionOf(line)) {
      inSection = SameName(*name, section);
      continue;
    }
    std::string_view value;
    if (inSection && KeyOf(line, key, &value)) {
      // The profile API strips one pair of surrounding quotes.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return std::string(value);
    }
  }
  return {};
}

bool WriteIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value) {
  // A line break in a name or value would make lines of its own and corrupt the file.
  for (const auto text : {section, key, value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      return false;
    }
  }
  auto lines = SplitLines(ReadPrivateFile(file, OpenToOthers::kTighten).value_or(std::string()));
  const std::string assignment = std::string(key) + "=" + std::string(value);
  bool inSection = false;
  std::optional<std::size_t> sectionEnd;  // index after the last line of the wanted section
  bool written = false;
  for (std::size_t i = 0; i < lines.size() && !written; ++i) {
    if (const auto name = SectionOf(lines[i])) {
      inSection = SameName(*name, section);
      if (inSection) {
        sectionEnd = i + 1;
      }
      continue;
    }
    std::string_view oldValue;
    if (inSection && KeyOf(lines[i], key, &oldValue)) {
      lines[i] = assignment;
      written = true;
    } else if (inSection && !Trim(lines[i]).empty()) {
      sectionEnd = i + 1;
    }
  }
  if (!written && sectionEnd) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), assignment);
  } else if (!written) {
    // Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string&&.
    std::string header = "[";
    header.append(section).append("]");
    lines.push_back(std::move(header));
    lines.push_back(assignment);
  }
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += "\n";
  }
  return EnsurePrivateFolder(file.parent_path()) && ReplaceFilePrivately(file, content);
}

}  // namespace jiema
