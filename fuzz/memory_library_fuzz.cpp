// Load + FindExport over arbitrary bytes: every malformed image must fail or map without any access
// outside the image. The library bit is cleared first so that no fuzzed code is ever run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "skin/memory_library.h"

namespace {

std::uintptr_t AnyImport(const char* /*library*/, const char* function, std::intptr_t /*value*/) {
  // Refuse some imports so that the failure path after a partial import is covered too.
  return function[0] == 'X' ? 0 : 0x1000;
}

std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
         (std::uint32_t{bytes[offset + 3]} << 24);
}

// Larger mappings are skipped: ASan writes the shadow of every mapping, which for the gigabytes a
// fuzzed SizeOfImage asks for costs seconds per run, and the export tables of a big zero-filled image
// take long walks; neither reaches other code (inputs are at most a few KiB, so is what they map).
constexpr std::uint32_t kLargestImage = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image(data, data + size);
  if (image.size() >= 64) {
    const std::uint32_t nt = Read32(image, 60);
    if (nt < image.size() && image.size() - nt > 23) {
      image[nt + 23] &= static_cast<std::uint8_t>(~0x20);  // characteristics 0x2000: library
    }
    if (nt < image.size() && image.size() - nt >= 24 + 60 && Read32(image, nt + 24 + 56) > kLargestImage) {
      return 0;
    }
  }
  jiema::MemoryLibrary library;
  if (library.Load(image, &AnyImport)) {
    static const char* const kNames[] = {"AttachSkinData", "1"};
    for (const char* name : kNames) {
      library.FindExport(name);
    }
    if (size > 0) {
      library.FindExport(std::string(reinterpret_cast<const char*>(data), size > 16 ? 16 : size));
    }
    library.EntryPoint();
    library.Free();
  }
  return 0;
}
