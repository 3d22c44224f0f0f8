#include "skin/skin_attach.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture_host.h"
#include "skin/embedded_skin.h"
#include "skin/skin_startup.h"

namespace jiema {
namespace {

const std::vector<std::uint8_t> kSkinData = {'.', 'S', 'H', 'E', 1, 2, 3, 0, 4};

TEST(AttachSkinTest, WithoutTheLibraryKeepsTheDataAndReturnsZero) {
  MemoryLibrary library;
  EXPECT_EQ(AttachSkin(library, kSkinData, "", 1, 2, 3), 0);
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
  EXPECT_EQ(AttachSkin(library, kSkinData, ""), 42);
  fixtures::Host().skin_result = 7;
  EXPECT_EQ(AttachSkin(library, kSkinData, "secret", 5, -6, 2147483647), 7);
  ASSERT_EQ(fixtures::Host().skin_calls.size(), 2u);
  const auto& plain = fixtures::Host().skin_calls[0];
  EXPECT_EQ(plain.data, kSkinData.data());  // the caller's bytes, not a copy
  EXPECT_EQ(plain.size, 9);
  EXPECT_EQ(plain.password, "<null>");
  EXPECT_EQ(plain.first + plain.second + plain.third, 0);
  const auto& full = fixtures::Host().skin_calls[1];
  EXPECT_EQ(full.password, "secret");
  EXPECT_EQ(full.first, 5);
  EXPECT_EQ(full.second, -6);
  EXPECT_EQ(full.third, 2147483647);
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
