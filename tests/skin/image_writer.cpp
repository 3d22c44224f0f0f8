/*
 * Builds Portable Executable images byte by byte in memory. A SectionBuilder appends data and
 * returns each item's RVA, which later items and the data directories then refer to; WriteImage
 * wraps the finished section in headers taken from an ImageSpec. MakeSampleImage uses the builder
 * to lay out relocations, imports and exports, and returns a spec that tests can alter before
 * writing. The spec's values are written without being checked, so inconsistent ones reach the
 * image unchanged.
 */
#include "image_writer.h"

#include <algorithm>

namespace jiema::testing {
namespace {

constexpr std::uint32_t kPage = 0x1000;

std::uint32_t RoundUp(std::size_t value, std::uint32_t unit) {
  // Rounds up to a multiple of unit: 0x201 with unit 0x200 gives 0x400, while 0x200 stays 0x200.
  return static_cast<std::uint32_t>((value + unit - 1) / unit * unit);
}

void PutN(std::vector<std::uint8_t>& out, std::size_t offset, std::uint64_t value, std::size_t width) {
  if (out.size() < offset + width) {
    // Writing at the current end therefore appends, which the Add methods rely on; writing further
    // inside overwrites.
    out.resize(offset + width);
  }
  for (std::size_t i = 0; i < width; ++i) {
    // Lowest byte first, as the PE format requires, whatever the host's byte order.
    out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace

std::uint32_t SectionBuilder::Add16(std::uint16_t value) {
  const std::uint32_t rva = Rva();
  PutN(bytes_, bytes_.size(), value, 2);
  return rva;
}
std::uint32_t SectionBuilder::Add32(std::uint32_t value) {
  const std::uint32_t rva = Rva();
  PutN(bytes_, bytes_.size(), value, 4);
  return rva;
}
std::uint32_t SectionBuilder::Add64(std::uint64_t value) {
  const std::uint32_t rva = Rva();
  PutN(bytes_, bytes_.size(), value, 8);
  return rva;
}
std::uint32_t SectionBuilder::AddText(std::string_view text) {
  const std::uint32_t rva = Rva();
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back(0);
  return rva;
}
std::uint32_t SectionBuilder::AddZeros(std::size_t count) {
  const std::uint32_t rva = Rva();
  bytes_.resize(bytes_.size() + count);
  return rva;
}
void SectionBuilder::Put32(std::uint32_t rva, std::uint32_t value) {
  // Takes an RVA, not an offset, so it must be at least kSectionRva or the unsigned subtraction
  // wraps.
  PutN(bytes_, rva - kSectionRva, value, 4);
}

std::uint32_t SectionHeaderOffset(const ImageSpec& spec) {
  // Signature (4) and file header (20) plus an optional header of 240 or 224 bytes.
  return kNtOffset + (spec.pe32Plus ? 264 : 248);
}

std::vector<std::uint8_t> WriteImage(const ImageSpec& spec) {
  // An empty section counts as one byte, so the file still holds one 0x200-byte block of raw data
  // and the image one page beyond kSectionRva.
  const std::size_t content = std::max<std::size_t>(spec.section.size(), 1);
  const std::uint32_t rawSize = RoundUp(content, kSectionFileOffset);
  std::vector<std::uint8_t> image(kSectionFileOffset + rawSize, 0);
  image[0] = 'M';
  image[1] = 'Z';
  PutN(image, 60, kNtOffset, 4);
  PutN(image, kNtOffset, 0x00004550, 4);  // "PE\0\0"
  PutN(image, kNtOffset + 4, spec.machine, 2);
  PutN(image, kNtOffset + 6, 1, 2);  // one section
  PutN(image, kNtOffset + 20, spec.pe32Plus ? 240 : 224, 2);
  PutN(image, kNtOffset + 22, spec.characteristics, 2);
  const std::uint32_t opt = kOptionalHeaderOffset;
  PutN(image, opt, spec.pe32Plus ? 0x20b : 0x10b, 2);
  PutN(image, opt + 16, spec.entryRva, 4);
  if (spec.pe32Plus) {
    // PE32+ has an 8-byte base at offset 24; PE32 keeps 4 bytes at 28, so only the low half of
    // imageBase is written there.
    PutN(image, opt + 24, spec.imageBase, 8);
  } else {
    PutN(image, opt + 28, spec.imageBase, 4);
  }
  PutN(image, opt + 32, kPage, 4);                                  // section alignment
  PutN(image, opt + 36, kSectionFileOffset, 4);                     // file alignment
  PutN(image, opt + 56, kSectionRva + RoundUp(content, kPage), 4);  // image size
  PutN(image, opt + 60, kSectionFileOffset, 4);                     // headers size
  const std::uint32_t directories = opt + (spec.pe32Plus ? 112 : 96);
  // The count field sits directly before the table. All 16 entries are written even if
  // directoryCount is smaller.
  PutN(image, directories - 4, spec.directoryCount, 4);
  for (std::size_t i = 0; i < spec.directories.size(); ++i) {
    PutN(image, directories + 8 * i, spec.directories[i][0], 4);
    PutN(image, directories + 8 * i + 4, spec.directories[i][1], 4);
  }
  const std::uint32_t section = SectionHeaderOffset(spec);
  const char name[8] = {'.', 't', 'e', 'x', 't', 0, 0, 0};
  std::copy(name, name + 8, image.begin() + section);
  // The exact size, while the raw size below is rounded up to the file alignment; the two usually
  // differ.
  PutN(image, section + 8, spec.section.size(), 4);  // virtual size
  PutN(image, section + 12, kSectionRva, 4);
  PutN(image, section + 16, rawSize, 4);
  PutN(image, section + 20, kSectionFileOffset, 4);
  PutN(image, section + 36, 0xe0000020, 4);  // code, readable, writable, executable
  std::copy(spec.section.begin(), spec.section.end(), image.begin() + kSectionFileOffset);
  return image;
}

void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
  PutN(image, offset, value, 2);
}
void Put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value) {
  PutN(image, offset, value, 4);
}
std::uint32_t Get32(const std::uint8_t* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    // Starts with the highest byte and reads singly, so the address needs no alignment.
    value = (value << 8) | bytes[i];
  }
  return value;
}
std::uint64_t Get64(const std::uint8_t* bytes) {
  return Get32(bytes) | (std::uint64_t{Get32(bytes + 4)} << 32);
}

SampleImage MakeSampleImage(std::string_view library, std::string_view function, std::uint16_t ordinal) {
  SampleImage sample;
  SectionBuilder s;
  // Fifteen characters and the terminator take 16 bytes, which puts the 8-byte pointer at RVA
  // 0x1010 and the 4-byte one at 0x1018.
  sample.functionRva = s.AddText("code lives here");
  sample.pointerRva = s.Add64(sample.spec.imageBase + kSectionRva);
  sample.highlowRva = s.Add32(0x10000000 + kSectionRva);
  s.AddZeros(4);
  // One relocation block for the page holding both targets, padded with an absolute entry.
  const std::uint32_t relocations = s.Add32(kSectionRva);
  sample.relocationBlockRva = relocations;
  // Block size: an 8-byte header and three 2-byte entries, 14 in all. The two zero bytes added
  // after the entries bring the data to a 4-byte boundary.
  s.Add32(8 + 3 * 2);
  // The type is in the top four bits and the page offset in the lower twelve: 0xA010 here and
  // 0x3018 for the next entry.
  s.Add16(static_cast<std::uint16_t>((10 << 12) | (sample.pointerRva - kSectionRva)));
  s.Add16(static_cast<std::uint16_t>((3 << 12) | (sample.highlowRva - kSectionRva)));
  s.Add16(0);
  s.AddZeros(2);
  const std::uint32_t relocationsSize = s.Rva() - relocations;
  // Imports: one library, one function by name and one by ordinal.
  sample.libraryNameRva = s.AddText(library);
  // Hint/name entries start at an even address, so an odd RVA gets one byte of padding.
  s.AddZeros(s.Rva() % 2);
  sample.hintNameRva = s.Add16(0);
  s.AddText(function);
  // Aligns the 8-byte thunks; an RVA that is already aligned gets a full 8 bytes more.
  s.AddZeros(8 - s.Rva() % 8);
  sample.thunkRva = s.Add64(sample.hintNameRva);
  // The top bit marks an import by ordinal; without it the thunk is the RVA of a hint/name entry.
  // A zero thunk ends the list.
  sample.ordinalThunkRva = s.Add64((std::uint64_t{1} << 63) | ordinal);
  s.Add64(0);
  // The lookup-table field is left zero, so names must be read from the thunk table itself. The 20
  // zero bytes after this descriptor end the descriptor list.
  sample.importDescriptorRva = s.Add32(0);
  s.Add32(0);
  s.Add32(0);
  s.Add32(sample.libraryNameRva);
  s.Add32(sample.thunkRva);
  s.AddZeros(20);
  // Exports: "Exported" = ordinal 1 = function_rva.
  sample.exportNameRva = s.AddText("Exported");
  s.AddZeros(4 - s.Rva() % 4);
  sample.exportFunctionsRva = s.Add32(sample.functionRva);
  sample.exportNamesRva = s.Add32(sample.exportNameRva);
  // Holds an index into the function table, not an ordinal; index 0 plus the ordinal base 1 gives
  // ordinal 1.
  sample.exportOrdinalsRva = s.Add16(0);
  s.AddZeros(2);
  sample.exportDirectoryRva = s.AddZeros(16);
  s.Add32(1);  // ordinal base
  s.Add32(1);  // functions
  s.Add32(1);  // names
  s.Add32(sample.exportFunctionsRva);
  s.Add32(sample.exportNamesRva);
  s.Add32(sample.exportOrdinalsRva);
  // Slots 0, 1 and 5 are the export, import and base relocation directories. The import size
  // covers the descriptor and its terminator, 20 bytes each.
  sample.spec.directories[0] = {sample.exportDirectoryRva, 40};
  sample.spec.directories[1] = {sample.importDescriptorRva, 40};
  sample.spec.directories[5] = {relocations, relocationsSize};
  // Copied last, because the spec does not see bytes added to the builder afterwards.
  sample.spec.section = s.bytes();
  return sample;
}

}  // namespace jiema::testing
