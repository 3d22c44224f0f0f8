/*
 * Checks that skin data is kept whether or not a library takes it, and that it reaches the
 * library's export only under the exact name. Tests that need a real library map the x86-64
 * fixture, whose export notes its arguments in the fixture host and returns the host's skinResult.
 * That host is shared between tests, so ResetHost comes before the load. The last test covers a
 * build with no embedded library.
 */
#include "skin/skin_attach.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "fixture_host.h"
#include "skin/embedded_skin.h"
#include "skin/skin_startup.h"

namespace jiema {
namespace {

// Nine bytes with a zero at index 7: a length taken from the first zero would be 7, not 9.
const std::vector<std::uint8_t> kSkinData = {'s', 'k', 'i', 'n', 1, 2, 3, 0, 4};
constexpr std::string_view kExport = "AttachSkinData";  // what the fixtures export

TEST(AttachSkinTest, WithoutTheLibraryKeepsTheDataAndReturnsZero) {
  MemoryLibrary library;
  EXPECT_EQ(AttachSkin(library, kExport, kSkinData, "", 1, 2, 3), 0);
  const KeptSkin kept = KeptSkinData();
  EXPECT_EQ(kept.data, kSkinData);
  EXPECT_EQ(kept.first, 1);
  EXPECT_EQ(kept.second, 2);
  EXPECT_EQ(kept.third, 3);
}

TEST(AttachSkinTest, CallsTheExportWithTheDataItsCountPasswordAndNumbers) {
  if (sizeof(void*) != 8) {
    GTEST_SKIP() << "the x86-64 fixture runs only in a 64-bit process";
  }
  fixtures::ResetHost();
  MemoryLibrary library;
  ASSERT_TRUE(
      library.Load(fixtures::X64FixtureImage(), &fixtures::ResolveHostImport, fixtures::kResolverValue));
  EXPECT_EQ(AttachSkin(library, kExport, kSkinData, ""), 42);
  fixtures::Host().skinResult = 7;
  // A negative number and the largest 32-bit int show that sign and full width survive the call.
  EXPECT_EQ(AttachSkin(library, kExport, kSkinData, "secret", 5, -6, 2147483647), 7);
  ASSERT_EQ(fixtures::Host().skinCalls.size(), 2u);
  const auto& plain = fixtures::Host().skinCalls[0];
  EXPECT_EQ(plain.data, kSkinData.data());  // the caller's bytes, not a copy
  EXPECT_EQ(plain.size, 9);
  // An empty password reaches the export as a null pointer, which the fixture notes as this text.
  EXPECT_EQ(plain.password, "<null>");
  EXPECT_EQ(plain.first + plain.second + plain.third, 0);
  const auto& full = fixtures::Host().skinCalls[1];
  EXPECT_EQ(full.password, "secret");
  EXPECT_EQ(full.first, 5);
  EXPECT_EQ(full.second, -6);
  EXPECT_EQ(full.third, 2147483647);
  EXPECT_TRUE(library.Free());
}

TEST(AttachSkinTest, OnlyTheExactlyNamedExportIsCalled) {
  if (sizeof(void*) != 8) {
    GTEST_SKIP() << "the x86-64 fixture runs only in a 64-bit process";
  }
  fixtures::ResetHost();
  MemoryLibrary library;
  ASSERT_TRUE(
      library.Load(fixtures::X64FixtureImage(), &fixtures::ResolveHostImport, fixtures::kResolverValue));
  // No name configured, another letter case, another export's name: nothing is called.
  for (const std::string_view name : {"", "attachskindata", "ATTACHSKINDATA", "AttachSkinDat", "Other"}) {
    // "AttachSkinDat" is one letter short, so it would catch a lookup that compares only the
    // beginning of the name.
    EXPECT_EQ(AttachSkin(library, name, kSkinData, ""), 0) << name;
  }
  EXPECT_TRUE(fixtures::Host().skinCalls.empty());
  EXPECT_EQ(KeptSkinData().data, kSkinData);  // the data is kept all the same
  EXPECT_TRUE(library.Free());
}

TEST(SkinStartupTest, WithoutEmbeddedFilesNothingIsMappedOrAttached) {
  if (!EmbeddedSkinImage().empty()) {
    GTEST_SKIP() << "this build embeds a skin library";
  }
  MemoryLibrary library;
  EXPECT_FALSE(LoadEmbeddedSkin(library));
  EXPECT_EQ(library.ModuleBase(), 0u);
  EXPECT_EQ(AttachEmbeddedSkin(library), 0);
}

}  // namespace
}  // namespace jiema
