// Helpers shared by the fuzz targets: an abort that libFuzzer reports as a finding, and the split of
// one input into several texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace jiema::fuzz {

inline void Check(bool condition) {
  if (!condition)
    std::abort();
}

inline std::string_view AsText(const std::uint8_t* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

// Splits the input at its first `count - 1` bytes 0x01 into `count` texts (missing ones empty), so one
// input can carry a header block and a cookie text, a file and a key, and so on.
inline std::vector<std::string_view> SplitInput(std::string_view data, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t cut = data.find('\x01');
    if (cut == std::string_view::npos)
      break;
    parts.push_back(data.substr(0, cut));
    data.remove_prefix(cut + 1);
  }
  parts.push_back(data);
  while (parts.size() < count)
    parts.emplace_back();
  return parts;
}

// The items of a cookie text ("a=1; b=2").
inline std::vector<std::string_view> CookieItems(std::string_view text) {
  std::vector<std::string_view> items;
  while (!text.empty()) {
    const std::size_t cut = text.find("; ");
    items.push_back(text.substr(0, cut));
    if (cut == std::string_view::npos)
      break;
    text.remove_prefix(cut + 2);
  }
  return items;
}

}  // namespace jiema::fuzz
