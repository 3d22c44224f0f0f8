#pragma once

#include <cstddef>
#include <string_view>

// What the two INI readers (the settings file, the POSIX profile file) share. Header-only: it needs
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

}  // namespace jiema::ini
