/*
 * Runs the platform's two conversions over single units, single bytes and byte pairs, and keeps
 * the answers in lookup tables. Build fills the Unicode-to-bytes table first, because the entries
 * of the other direction are checked against it to see whether a character survives the round
 * trip. GetCp936Cells then hands every caller the same constant tables.
 */
#include "text/cp936_cells.h"

#include <string>

#include "text/cp936.h"
#include "text/text_search.h"

namespace jiema {
namespace {

bool AsciiConvertsToItself() {
  for (int byte = 0; byte < 0x80; ++byte) {
    const char narrow = static_cast<char>(byte);
    const char16_t wide = static_cast<char16_t>(byte);
    if (Cp936ToUtf16(std::string_view(&narrow, 1)) != std::u16string_view(&wide, 1) ||
        Utf16ToCp936(std::u16string_view(&wide, 1)) != std::string_view(&narrow, 1))
      return false;
  }
  return true;
}

// Packs the bytes of one unit into a number, lead byte high: D2 FD becomes 0xD2 << 8 | 0xFD =
// 0xD2FD. The casts to unsigned char keep a signed char from spreading its sign into the upper
// bits.
std::uint16_t CodeOf(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF)
    return 0;
  const std::string bytes = Utf16ToCp936(std::u16string_view(&unit, 1));
  if (bytes.size() == 1 && !IsCp936LeadByte(static_cast<unsigned char>(bytes[0])))
    return static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 2 && IsCp936LeadByte(static_cast<unsigned char>(bytes[0])))
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                      static_cast<unsigned char>(bytes[1]));
  return 0;
}

// The unit `bytes` read as when they read as exactly one; 0 otherwise.
char16_t UnitOf(std::string_view bytes) {
  const std::u16string units = Cp936ToUtf16(bytes);
  return units.size() == 1 ? units[0] : u'\0';
}

// Several byte sequences may read as the same unit, but unitCode names a single one of them, so
// just that sequence counts as kept.
bool IsKept(char16_t unit, std::uint16_t code, const std::vector<std::uint16_t>& unitCode) {
  return unit >= 0x80 && unitCode[unit] == code;
}

Cp936Cells Build() {
  Cp936Cells cells;
  cells.usable = AsciiConvertsToItself();
  cells.unitCode.assign(0x10000, 0);
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the loop.
  for (std::uint32_t unit = 0x80; unit < 0x10000; ++unit)
    cells.unitCode[unit] = CodeOf(static_cast<char16_t>(unit));
  cells.pairUnit.assign(Cp936Cells::kPairCount, 0);
  cells.pairKept.assign(Cp936Cells::kPairCount, 0);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0; trail < 0x100; ++trail) {
      const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::size_t at =
          Cp936Cells::PairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      cells.pairUnit[at] = UnitOf(std::string_view(pair, 2));
      cells.pairKept[at] =
          IsKept(cells.pairUnit[at], static_cast<std::uint16_t>(lead << 8 | trail), cells.unitCode);
    }
  }
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (IsCp936LeadByte(static_cast<unsigned char>(byte)))
      continue;
    const char single = static_cast<char>(byte);
    cells.byteUnit[byte] = UnitOf(std::string_view(&single, 1));
    cells.byteKept[byte] = IsKept(cells.byteUnit[byte], static_cast<std::uint16_t>(byte), cells.unitCode);
  }
  return cells;
}

}  // namespace

const Cp936Cells& GetCp936Cells() {
  static const Cp936Cells cells = Build();
  return cells;
}

}  // namespace jiema
