#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Writes small Portable Executable images by hand, to give the loader well-formed and malformed input
// that no linker would produce. Layout: DOS header, NT headers at kNtOffset, one section header,
// headers padded to 0x200 bytes; the one section's raw data at file offset 0x200, mapped at kSectionRva.
namespace jiema::testing {

inline constexpr std::uint32_t kNtOffset = 0x80;
inline constexpr std::uint32_t kSectionFileOffset = 0x200;
inline constexpr std::uint32_t kSectionRva = 0x1000;

struct ImageSpec {
  bool pe32Plus = true;
  std::uint16_t machine = 0x8664;
  std::uint16_t characteristics = 0x0002;  // executable image, not a library
  std::uint64_t imageBase = 0x60000000;    // below 2 GiB: clear of the sanitizers' shadow memory
  std::uint32_t entryRva = 0;
  std::uint32_t directoryCount = 16;
  std::array<std::array<std::uint32_t, 2>, 16> directories{};  // rva, size
  std::vector<std::uint8_t> section;                           // mapped at kSectionRva
};

// Builds the contents of the section; every Add returns the RVA of what it added.
class SectionBuilder {
 public:
  std::uint32_t Rva() const { return kSectionRva + static_cast<std::uint32_t>(bytes_.size()); }
  std::uint32_t Add32(std::uint32_t value);
  std::uint32_t Add64(std::uint64_t value);
  std::uint32_t Add16(std::uint16_t value);
  std::uint32_t AddText(std::string_view text);  // with its terminator
  std::uint32_t AddZeros(std::size_t count);
  void Put32(std::uint32_t rva, std::uint32_t value);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The file offset of the section header's first byte, and of the optional header.
std::uint32_t SectionHeaderOffset(const ImageSpec& spec);
inline constexpr std::uint32_t kOptionalHeaderOffset = kNtOffset + 24;

std::vector<std::uint8_t> WriteImage(const ImageSpec& spec);

// A well-formed image (64-bit, not a library) with one relocated pointer of each width, an import of
// `function` and of `ordinal` from `library`, and the export "Exported" (ordinal 1). Every RVA is kept so
// tests can check the mapping or break one structure at a time.
struct SampleImage {
  ImageSpec spec;
  std::uint32_t functionRva = 0;
  std::uint32_t pointerRva = 0;  // DIR64 target: image_base + kSectionRva
  std::uint32_t highlowRva = 0;  // HIGHLOW target: 0x10001000
  std::uint32_t relocationBlockRva = 0;
  std::uint32_t libraryNameRva = 0;
  std::uint32_t hintNameRva = 0;
  std::uint32_t thunkRva = 0;
  std::uint32_t ordinalThunkRva = 0;
  std::uint32_t importDescriptorRva = 0;
  std::uint32_t exportNameRva = 0;
  std::uint32_t exportFunctionsRva = 0;
  std::uint32_t exportNamesRva = 0;
  std::uint32_t exportOrdinalsRva = 0;
  std::uint32_t exportDirectoryRva = 0;
};
SampleImage MakeSampleImage(std::string_view library = "jiemahost.dll", std::string_view function = "HostFn",
                            std::uint16_t ordinal = 9);

void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value);
std::uint32_t Get32(const std::uint8_t* bytes);
std::uint64_t Get64(const std::uint8_t* bytes);

}  // namespace jiema::testing
