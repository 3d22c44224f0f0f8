// Hand-made images: the mapping steps on a well-formed one, and malformed ones that must fail to load
// (nothing left mapped) or give no export, without any access outside the image.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image_writer.h"
#include "skin/memory_library.h"

namespace jiema {
namespace {

using testing::Get32;
using testing::Get64;
using testing::kSectionRva;
using testing::SampleImage;

// Every request FakeResolver gets is kept here as library!function@value. The tests share the
// list, and only the mapping test clears it, which it must do before loading because the addresses
// it expects follow from the list's length.
std::vector<std::string> asked;

// The address handed back is 0x4000 plus the number of requests so far, this one included, so each
// import gets its own non-zero address: the first after a clear gets 0x4001, the fourth 0x4004.
std::uintptr_t FakeResolver(const char* library, const char* function, std::intptr_t value) {
  asked.push_back(std::string(library) + "!" + function + "@" + std::to_string(value));
  return 0x4000 + asked.size();
}

// Writes a little-endian field of the section, found by its mapped address rather than its index.
// It must run before WriteImage. An address outside the section makes at() throw, so a wrong
// offset can't go unnoticed.
void PatchSection32(SampleImage& sample, std::uint32_t rva, std::uint32_t value) {
  auto& bytes = sample.spec.section;
  for (int i = 0; i < 4; ++i) {
    bytes.at(rva - kSectionRva + i) = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// The image's mapped size, as WriteImage computes it.
std::uint32_t MappedSize(const SampleImage& sample) {
  // Rounds the section up to whole 0x1000-byte pages: 0x234 bytes count as 0x1000, and so do
  // exactly 0x1000. Growing the section to this size minus kSectionRva therefore leaves the result
  // unchanged, which the cases with a filled page depend on.
  return kSectionRva + static_cast<std::uint32_t>((sample.spec.section.size() + 0xfff) / 0x1000 * 0x1000);
}

TEST(HandMadeImageTest, IsMappedRelocatedAndImportedAndShowsItsExport) {
  const SampleImage sample = testing::MakeSampleImage();
  const std::vector<std::uint8_t> image = WriteImage(sample.spec);
  asked.clear();
  MemoryLibrary first;
  MemoryLibrary second;
  ASSERT_TRUE(first.Load(image, &FakeResolver, 77));
  // The first copy still holds the preferred base, so this one has to go elsewhere. With a delta
  // of 0 the relocation checks below would prove nothing.
  ASSERT_TRUE(second.Load(image, &FakeResolver, 77));
  EXPECT_EQ(first.ModuleBase(), sample.spec.imageBase);
  ASSERT_NE(second.ModuleBase(), sample.spec.imageBase);
  EXPECT_EQ(asked, (std::vector<std::string>{"jiemahost.dll!HostFn@77", "jiemahost.dll!9@77",
                                             "jiemahost.dll!HostFn@77", "jiemahost.dll!9@77"}));

  const auto* base = reinterpret_cast<const std::uint8_t*>(second.ModuleBase());
  const std::uint64_t delta = second.ModuleBase() - sample.spec.imageBase;
  EXPECT_EQ(Get64(base + sample.pointerRva), second.ModuleBase() + kSectionRva);
  // This fixup adds only the low 32 bits of the delta: for a delta of 0x20000 the stored
  // 0x10001000 becomes 0x10021000. A copy below the preferred base works too, as the unsigned sum
  // wraps.
  EXPECT_EQ(Get32(base + sample.highlowRva), static_cast<std::uint32_t>(0x10001000 + delta));
  // The first copy's two imports used up 0x4001 and 0x4002.
  EXPECT_EQ(Get64(base + sample.thunkRva), 0x4003u);
  EXPECT_EQ(Get64(base + sample.ordinalThunkRva), 0x4004u);
  EXPECT_EQ(second.FindExport("Exported"), second.ModuleBase() + sample.functionRva);
  EXPECT_EQ(second.FindExport("1"), second.ModuleBase() + sample.functionRva);
  EXPECT_EQ(second.EntryPoint(), second.ModuleBase());  // no entry point: base + 0
  EXPECT_TRUE(second.Free());
  EXPECT_TRUE(first.Free());
}

TEST(HandMadeImageTest, EmptyLibraryGivesZeros) {
  MemoryLibrary library;
  EXPECT_EQ(library.ModuleBase(), 0u);
  EXPECT_EQ(library.EntryPoint(), 0u);
  EXPECT_EQ(library.FindExport("AttachSkinData"), 0u);
  EXPECT_EQ(library.FindExport("1"), 0u);
  EXPECT_TRUE(library.Free());
}

// One way to break the sample. changeSpec edits the description before the image is written,
// changeBytes the finished file; the one a case doesn't need is null.
struct MalformedCase {
  const char* name;
  std::function<void(SampleImage&)> changeSpec;
  std::function<void(std::vector<std::uint8_t>&)> changeBytes;
};

const std::vector<MalformedCase>& MalformedCases() {
  using testing::kNtOffset;
  using testing::kOptionalHeaderOffset;
  static const std::vector<MalformedCase> cases = {
      {"63 bytes", nullptr, [](auto& image) { image.resize(63); }},
      {"no MZ", nullptr, [](auto& image) { image[0] = 'X'; }},
      {"NT headers past the end", nullptr,
       [](auto& image) { testing::Put32(image, 60, static_cast<std::uint32_t>(image.size() - 200)); }},
      {"NT offset overflowing", nullptr, [](auto& image) { testing::Put32(image, 60, 0xfffffff0); }},
      {"no PE signature", nullptr, [](auto& image) { image[kNtOffset + 1] = 'X'; }},
      {"no executable-image bit", [](auto& s) { s.spec.characteristics = 0x2000; }, nullptr},
      {"unknown optional header", nullptr,
       [](auto& image) { testing::Put16(image, kOptionalHeaderOffset, 0x107); }},
      {"section table past the end", nullptr,
       [](auto& image) { testing::Put16(image, kNtOffset + 6, 0xffff); }},
      {"headers larger than the image", nullptr,
       [](auto& image) { testing::Put32(image, kOptionalHeaderOffset + 56, 0x100); }},
      {"section data past the end of the file", nullptr,
       [](auto& image) { testing::Put32(image, testing::SectionHeaderOffset({}) + 20, 0xfffffe00); }},
      {"section raw size past the image", nullptr,
       [](auto& image) { testing::Put32(image, testing::SectionHeaderOffset({}) + 16, 0x7ffff000); }},
      {"section address past the image", nullptr,
       [](auto& image) { testing::Put32(image, testing::SectionHeaderOffset({}) + 12, 0xfffff000); }},
      {"relocation directory outside",
       [](auto& s) {
         // Added in 32 bits, 0xffffff00 + 0x200 wraps to 0x100, which looks like an end inside the
         // image, so the range has to be checked without overflow.
         s.spec.directories[5] = {0xffffff00, 0x200};
       },
       nullptr},
      {"relocation block past the directory",
       [](auto& s) { PatchSection32(s, s.relocationBlockRva + 4, 0x1000); }, nullptr},
      {"relocation block shorter than its header",
       [](auto& s) { PatchSection32(s, s.relocationBlockRva + 4, 4); }, nullptr},
      {"relocation target past the image",
       [](auto& s) { PatchSection32(s, s.relocationBlockRva, MappedSize(s) - 4); }, nullptr},
      {"import descriptors off the image",
       [](auto& s) {
         // A descriptor is 20 bytes long, so the first one starts inside the image and runs 12
         // bytes past it.
         s.spec.directories[1] = {MappedSize(s) - 8, 40};
       },
       nullptr},
      {"import library name outside",
       [](auto& s) { PatchSection32(s, s.importDescriptorRva + 12, 0xfffffff0); }, nullptr},
      {"import library name without terminator",
       [](auto& s) {
         // The name becomes the last bytes of the mapping, none of them zero.
         s.spec.section.resize(MappedSize(s) - kSectionRva, 'A');
         PatchSection32(s, s.importDescriptorRva + 12, MappedSize(s) - 16);
       },
       nullptr},
      {"import function name without terminator",
       [](auto& s) {
         s.spec.section.resize(MappedSize(s) - kSectionRva, 'B');
         // A two-byte hint comes before the name, which leaves eight 'B's up to the end of the
         // mapping.
         PatchSection32(s, s.thunkRva, MappedSize(s) - 10);
       },
       nullptr},
      {"import hint/name outside", [](auto& s) { PatchSection32(s, s.thunkRva, 0x7fffffff); }, nullptr},
      {"import thunks off the image",
       [](auto& s) {
         s.spec.section.resize(MappedSize(s) - kSectionRva, 'C');
         // Offset 16 of a descriptor holds the address of its thunks. Each takes 8 bytes here, so
         // only half of the first one fits.
         PatchSection32(s, s.importDescriptorRva + 16, MappedSize(s) - 4);
       },
       nullptr},
      {"library entry point outside the image",
       [](auto& s) {
         // 0x2002 is the executable-image bit plus the DLL bit. A DLL's entry point is meant to be
         // called on loading, so one this far out has to be refused before that.
         s.spec.characteristics = 0x2002;
         s.spec.entryRva = 0x7ffffff0;
       },
       nullptr},
  };
  return cases;
}

TEST(HandMadeImageTest, MalformedImagesFailWithNothingLeftMapped) {
  const std::vector<std::uint8_t> good = WriteImage(testing::MakeSampleImage().spec);
  for (const MalformedCase& c : MalformedCases()) {
    SampleImage sample = testing::MakeSampleImage();
    // A null in the table makes an empty std::function, and calling one would throw.
    if (c.changeSpec) {
      c.changeSpec(sample);
    }
    std::vector<std::uint8_t> image = WriteImage(sample.spec);
    if (c.changeBytes) {
      c.changeBytes(image);
    }
    MemoryLibrary library;
    EXPECT_FALSE(library.Load(image, &FakeResolver)) << c.name;
    EXPECT_EQ(library.ModuleBase(), 0u) << c.name;
    // A reservation the failed load made at the preferred base was given back.
    ASSERT_TRUE(library.Load(good, &FakeResolver)) << c.name;
    // No case changes imageBase, so this is the good image's preferred base as well.
    EXPECT_EQ(library.ModuleBase(), sample.spec.imageBase) << c.name;
    EXPECT_TRUE(library.Free());
  }
}

// Broken export data doesn't stop the load; it shows only when an export is looked up, and then as
// 0.
TEST(HandMadeImageTest, ExportTablesPointingOutsideGiveNoExport) {
  using Change = std::function<void(SampleImage&)>;
  struct Case {
    const char* name;
    Change change;
    bool ordinalFound;  // the lookup by ordinal does not use the broken table
  };
  const std::vector<Case> cases = {
      {"directory outside",
       [](auto& s) {
         s.spec.directories[0] = {0xfffffff0, 40};
       },
       false},
      {"directory of size 0", [](auto& s) { s.spec.directories[0][1] = 0; }, false},
      {"no directory entries", [](auto& s) { s.spec.directoryCount = 0; }, false},
      {"function table outside", [](auto& s) { PatchSection32(s, s.exportDirectoryRva + 28, 0xfffffffc); },
       false},
      {"function outside", [](auto& s) { PatchSection32(s, s.exportFunctionsRva, 0x7ffffff0); }, false},
      {"function address 0", [](auto& s) { PatchSection32(s, s.exportFunctionsRva, 0); }, false},
      {"huge counts",
       [](auto& s) {
         // 0xffffffff table entries of 4 bytes make 0x3fffffffc bytes, a size that doesn't fit in
         // 32 bits.
         PatchSection32(s, s.exportDirectoryRva + 20, 0xffffffff);
         PatchSection32(s, s.exportDirectoryRva + 24, 0xffffffff);
         PatchSection32(s, s.exportDirectoryRva + 28, 0xfffffffc);
       },
       false},
      {"name table outside", [](auto& s) { PatchSection32(s, s.exportDirectoryRva + 32, 0xfffffffc); }, true},
      {"ordinal table outside", [](auto& s) { PatchSection32(s, s.exportDirectoryRva + 36, 0xfffffffe); },
       true},
      {"name outside", [](auto& s) { PatchSection32(s, s.exportNamesRva, 0xfffffff0); }, true},
      {"ordinal index past the functions", [](auto& s) { PatchSection32(s, s.exportOrdinalsRva, 1); }, true},
  };
  for (const Case& c : cases) {
    SampleImage sample = testing::MakeSampleImage();
    c.change(sample);
    MemoryLibrary library;
    ASSERT_TRUE(library.Load(WriteImage(sample.spec), &FakeResolver)) << c.name;
    EXPECT_EQ(library.FindExport("Exported"), 0u) << c.name;
    // A lookup by ordinal goes straight to the function table, so damage to the name or ordinal
    // tables leaves it working.
    EXPECT_EQ(library.FindExport("1"), c.ordinalFound ? library.ModuleBase() + sample.functionRva : 0u)
        << c.name;
    EXPECT_TRUE(library.Free());
  }
}

TEST(HandMadeImageTest, AnExportNameRunningToTheEndOfTheImageMatchesNothing) {
  SampleImage sample = testing::MakeSampleImage();
  const std::uint32_t size = MappedSize(sample);
  sample.spec.section.resize(size - kSectionRva, 'E');
  PatchSection32(sample, sample.exportNamesRva, size - 8);  // "EEEEEEEE" with no terminator
  MemoryLibrary library;
  ASSERT_TRUE(library.Load(WriteImage(sample.spec), &FakeResolver));
  // All eight bytes match the name asked for, but the image ends where the terminator should be,
  // so the comparison has to stop there and fail.
  EXPECT_EQ(library.FindExport("EEEEEEEE"), 0u);
  EXPECT_EQ(library.FindExport("1"), library.ModuleBase() + sample.functionRva);
  EXPECT_TRUE(library.Free());
}

}  // namespace
}  // namespace jiema
