#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the INI readers (the settings file, the profile files) share. Header-only: it needs
// nothing from the system.
namespace jiema::ini {

// `text` without the `blanks` at either end.
inline std::string_view Trim(std::string_view text, std::string_view blanks = " \t") {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Section and key names compare as the Windows profile API compares them: ASCII letters
// case-insensitively, every other byte exactly.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

// The lines of a file's content, without their line ends (LF or CR LF).
inline std::vector<std::string> SplitLines(const std::string& content) {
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
inline std::optional<std::string_view> SectionOf(std::string_view line) {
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
inline bool KeyOf(std::string_view line, std::string_view key, std::string_view* value) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos || !SameName(Trim(line.substr(0, equals)), key)) {
    return false;
  }
  *value = Trim(line.substr(equals + 1));
  return true;
}

// The value of `key` in `section` of an INI file's content, read as the profile API reads it; empty
// when the section or key is missing.
inline std::string ValueIn(const std::string& content, std::string_view section, std::string_view key) {
  bool inSection = false;
  for (const auto& line : SplitLines(content)) {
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

// `content` with `key` of `section` set to `value`, every other line kept: the key's line replaced,
// else the key added at the end of its section, else the section added at the end. Lines end with
// `lineEnd`. The texts must hold no line break.
inline std::string WithValue(const std::string& content, std::string_view section, std::string_view key,
                             std::string_view value, std::string_view lineEnd) {
  auto lines = SplitLines(content);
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
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += lineEnd;
  }
  return out;
}

}  // namespace jiema::ini
