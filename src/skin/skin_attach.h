#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "skin/memory_library.h"

namespace jiema {

// Hands the skin data to the skin library's export named `export_name` (compared exactly, letter case
// included), which from then on draws the program's windows. Keeps a copy of the data and of the
// three numbers for the rest of the run; the library itself is given `skin_data` as it is, so the
// caller keeps it alive (start-up passes constant data). The password is passed as zero-terminated
// text, a null pointer when empty; the numbers are handed on unchanged. Result: what the export
// returns; 0 when no name is given or the library has no such export.
int AttachSkin(const MemoryLibrary& library, std::string_view exportName,
               std::span<const std::uint8_t> skinData, std::string_view password, int first = 0,
               int second = 0, int third = 0);

// The copy AttachSkin keeps (for diagnostics and tests).
struct KeptSkin {
  std::vector<std::uint8_t> data;
  int first = 0;
  int second = 0;
  int third = 0;
};
KeptSkin KeptSkinData();

}  // namespace jiema
