// After mapping, every page has the access its section asks for: no page of the image is writable and
// executable at once unless a section asks for both.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fixture_host.h"
#include "image_writer.h"
#include "page_access.h"
#include "skin/memory_library.h"

namespace jiema {
namespace {

// The access of each section of a mapped image, by section name, read from its mapped headers.
std::map<std::string, std::string> SectionAccess(const MemoryLibrary& library) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(library.ModuleBase());
  const std::uint32_t nt = testing::Get32(base + 60);
  const auto u16 = [base](std::uint32_t at) {
    return static_cast<std::uint16_t>(base[at] | base[at + 1] << 8);
  };
  const std::uint16_t count = u16(nt + 6);
  const std::uint32_t table = nt + 24 + u16(nt + 20);
  std::map<std::string, std::string> access;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* section = base + table + 40 * i;
    const std::string name(reinterpret_cast<const char*>(section), 8);
    access[name.substr(0, name.find('\0'))] = testing::PageAccessAt(base + testing::Get32(section + 12));
  }
  return access;
}

TEST(SectionAccess, CodeIsReadExecuteDataReadWriteAndConstantsReadOnly) {
  if (sizeof(void*) != 8) {
    GTEST_SKIP() << "the x86-64 fixture runs only in a 64-bit process";
  }
  fixtures::ResetHost();
  for (int copy = 0; copy < 2; ++copy) {  // at its preferred base, and relocated
    MemoryLibrary first;
    MemoryLibrary second;
    ASSERT_TRUE(
        first.Load(fixtures::X64FixtureImage(), &fixtures::ResolveHostImport, fixtures::kResolverValue));
    ASSERT_TRUE(
        second.Load(fixtures::X64FixtureImage(), &fixtures::ResolveHostImport, fixtures::kResolverValue));
    const MemoryLibrary& library = copy == 0 ? first : second;
    const std::map<std::string, std::string> expected = {
        {".text", "r-x"},  {".data", "rw-"},  {".rdata", "r--"},
        {".edata", "r--"}, {".idata", "rw-"}, {".reloc", "r--"},
    };
    EXPECT_EQ(SectionAccess(library), expected);
    EXPECT_EQ(testing::PageAccessAt(reinterpret_cast<const void*>(library.ModuleBase())), "r--");  // headers

    // The code still runs, reads its constants and calls through its import table.
    const auto add = reinterpret_cast<fixtures::AddFn>(library.FindExport("AddThroughHost"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(20, 22), 42);
    const auto read = reinterpret_cast<fixtures::ReadTableFn>(library.FindExport("ReadTable"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read(2), 13);
    EXPECT_TRUE(second.Free());
    EXPECT_TRUE(first.Free());
  }
}

TEST(SectionAccess, ASectionThatAsksForAllGetsAll) {
  // The hand-written sample's one section is code, readable, writable and executable.
  MemoryLibrary library;
  testing::SampleImage sample = testing::MakeSampleImage();
  ASSERT_TRUE(library.Load(testing::WriteImage(sample.spec),
                           [](const char*, const char*, std::intptr_t) -> std::uintptr_t { return 0x1000; }));
  const auto* base = reinterpret_cast<const std::uint8_t*>(library.ModuleBase());
  EXPECT_EQ(testing::PageAccessAt(base), "r--");
  EXPECT_EQ(testing::PageAccessAt(base + testing::kSectionRva), "rwx");
  EXPECT_TRUE(library.Free());
}

TEST(SectionAccess, ASectionThatAsksForNoAccessStaysReadable) {
  // The sample's section holds the export tables; a page without read access would fault the lookup.
  testing::SampleImage sample = testing::MakeSampleImage();
  std::vector<std::uint8_t> image = testing::WriteImage(sample.spec);
  testing::Put32(image, testing::SectionHeaderOffset(sample.spec) + 36, 0x00000020);  // code, no access
  MemoryLibrary library;
  ASSERT_TRUE(
      library.Load(image, [](const char*, const char*, std::intptr_t) -> std::uintptr_t { return 0x1000; }));
  const auto* base = reinterpret_cast<const std::uint8_t*>(library.ModuleBase());
  EXPECT_EQ(testing::PageAccessAt(base + testing::kSectionRva), "r--");
  EXPECT_EQ(library.FindExport("Exported"), library.ModuleBase() + sample.functionRva);
  EXPECT_EQ(library.FindExport("1"), library.ModuleBase() + sample.functionRva);
  EXPECT_TRUE(library.Free());
}

}  // namespace
}  // namespace jiema
