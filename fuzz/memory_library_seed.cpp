// Writes well-formed images into the loader's corpus folder (the one argument): started from nothing,
// the fuzzer seldom gets past the image headers, and the relocations, imports and exports behind them
// would stay unfuzzed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "image_writer.h"

namespace {

bool Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: memory_library_seed <corpus folder>\n");
    return 2;
  }
  using jiema::testing::ImageSpec;
  const std::filesystem::path folder = argv[1];
  // 64-bit: relocations of both widths, an import by name and by ordinal, one export.
  const ImageSpec wide = jiema::testing::MakeSampleImage().spec;
  // 32-bit: the same section and directories under a PE32 optional header.
  ImageSpec narrow = wide;
  narrow.pe32Plus = false;
  narrow.machine = 0x014C;
  narrow.imageBase = 0x10000000;
  const bool written = Write(folder / "seed-pe32plus-sample", jiema::testing::WriteImage(wide)) &&
                       Write(folder / "seed-pe32-sample", jiema::testing::WriteImage(narrow));
  if (!written)
    std::fprintf(stderr, "memory_library_seed: cannot write into %s\n", argv[1]);
  return written ? 0 : 1;
}
