#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Code page 936 one character at a time, for code that converts as it scans instead of handing whole
// texts to Cp936ToUtf16 and Utf16ToCp936. The tables are sampled once from those two conversions, so
// a character converted through them comes out exactly as the whole-text conversion on this platform
// makes it. An entry that cannot be taken at face value is 0: the caller then leaves the text to the
// whole-text conversion.
namespace jiema {

struct Cp936Cells {
  static constexpr std::size_t kPairCount = (0xFE - 0x81 + 1) * 256;

  static constexpr std::size_t PairIndex(unsigned char lead, unsigned char trail) {
    return static_cast<std::size_t>(lead - 0x81) * 256 + trail;
  }

  // False when ASCII does not convert to itself in both directions; nothing else here is usable then.
  bool usable = false;
  // The unit the bytes lead,trail read as (lead 0x81..0xFE, any trail), at PairIndex; 0 when the two
  // bytes do not read as one unit (a NUL trail, for one, leaves the lead byte on its own).
  std::vector<char16_t> pairUnit;
  // True where the pair reads as a unit of U+0080 or above (no surrogate) that converts back to the
  // same two bytes: text made of such pairs passes through a round trip unchanged.
  std::vector<std::uint8_t> pairKept;
  // The unit each single byte 0x80..0xFF that is no lead byte (0x80, 0xFF) reads as; 0 for the rest.
  std::array<char16_t, 256> byteUnit{};
  // True where such a byte converts back to itself.
  std::array<std::uint8_t, 256> byteKept{};
  // What each unit of U+0080 and above converts to: a code below 0x100 is one byte, any other the
  // two bytes code >> 8 (a lead byte), code & 0xFF. 0 for surrogates (the whole-text conversion may
  // treat a pair together) and for results that are neither one byte outside the lead-byte range nor
  // a lead byte and one more, so that the characters of a converted text always start where a unit's
  // bytes start.
  std::vector<std::uint16_t> unitCode;
};

// Built on first use (thread-safe).
const Cp936Cells& GetCp936Cells();

}  // namespace jiema
