// The one-character tables against the whole-text conversions they are sampled from.
#include "text/cp936_cells.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "text/cp936.h"

namespace jiema {
namespace {

// Every character of code page 936 converts to Unicode and back to the same bytes, and no two share
// a unit: what passes through UnescapeUnicode unchanged may therefore be copied without converting.
TEST(Cp936CellsTest, MappedCharactersRoundTrip) {
  const Cp936Cells& cells = GetCp936Cells();
  ASSERT_TRUE(cells.usable);
  std::map<char16_t, int> owner;
  int mapped = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F)
        continue;
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string unit = Cp936ToUtf16(pair);
      ASSERT_EQ(unit.size(), 1u) << lead << " " << trail;
      if (unit[0] == u'?')
        continue;  // no character there
      ++mapped;
      EXPECT_EQ(Utf16ToCp936(unit), pair) << lead << " " << trail;
      EXPECT_TRUE(cells.pairKept[Cp936Cells::PairIndex(static_cast<unsigned char>(lead),
                                                       static_cast<unsigned char>(trail))]);
      const auto [it, fresh] = owner.emplace(unit[0], lead << 8 | trail);
      EXPECT_TRUE(fresh) << std::hex << static_cast<int>(unit[0]) << " twice: " << it->second << " "
                         << (lead << 8 | trail);
    }
  }
  EXPECT_GT(mapped, 20000);
  EXPECT_TRUE(cells.byteKept[0x80]);
}

// Converting a text whole gives what converting it character by character through the tables gives.
TEST(Cp936CellsTest, TablesAgreeWithWholeTextConversion) {
  const Cp936Cells& cells = GetCp936Cells();
  std::mt19937 random(936);
  std::u16string units;
  std::string expected;
  while (units.size() < 200000) {
    const auto unit = static_cast<char16_t>(std::uniform_int_distribution<int>(0x80, 0xFFFF)(random));
    const std::uint16_t code = cells.unitCode[unit];
    if (code == 0)
      continue;
    units += unit;
    if (code >= 0x100)
      expected += static_cast<char>(code >> 8);
    expected += static_cast<char>(code & 0xFF);
  }
  EXPECT_EQ(Utf16ToCp936(units), expected);

  std::string bytes;
  std::u16string read;
  while (bytes.size() < 200000) {
    const int lead = std::uniform_int_distribution<int>(0x80, 0xFF)(random);
    const int trail = std::uniform_int_distribution<int>(0, 0xFF)(random);
    const char16_t unit = lead == 0x80 || lead == 0xFF
                              ? cells.byteUnit[static_cast<std::size_t>(lead)]
                              : cells.pairUnit[Cp936Cells::PairIndex(static_cast<unsigned char>(lead),
                                                                     static_cast<unsigned char>(trail))];
    if (unit == 0)
      continue;
    bytes += static_cast<char>(lead);
    if (lead != 0x80 && lead != 0xFF)
      bytes += static_cast<char>(trail);
    read += unit;
  }
  EXPECT_EQ(Cp936ToUtf16(bytes), read);
}

}  // namespace
}  // namespace jiema
