#pragma once

#include <cstdint>
#include <vector>

namespace jiema::posix {

// Code page 936 as Windows converts it, built once on first use (thread-safe).
struct Cp936Tables {
  // Unicode of the double-byte cell lead 0x81..0xFE, trail 0x40..0xFE, at (lead-0x81)*191+trail-0x40.
  // Cells without a character hold '?', as Windows decodes them.
  std::vector<char16_t> decode;
  // Code page 936 code of each UTF-16 code unit (single bytes below 0x100); 0 where there is none.
  std::vector<std::uint16_t> encode;
};

const Cp936Tables& GetCp936Tables();

}  // namespace jiema::posix
