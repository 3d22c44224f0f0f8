// The loader against real libraries built by MinGW: the x86-64 one is run (natively on Linux with the
// Microsoft calling convention, and under wine), the i686 one is mapped for inspection only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_host.h"
#include "image_writer.h"
#include "skin/memory_library.h"

namespace jiema {
namespace {

using fixtures::EntryCall;
using fixtures::Host;
using fixtures::kResolverValue;
using fixtures::ResolveHostImport;

// Reason 1 is a process attach and 0 a detach. The tests expect the fixture to report zero for the
// other two fields.
constexpr EntryCall kAttach{0, 1, 0};
constexpr EntryCall kDetach{0, 0, 0};

// Runs the x86-64 library for real. Its calls land in the global host record, so SetUp clears that
// record before each test.
class X64FixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sizeof(void*) != 8) {
      // A skip in SetUp also keeps the test body from running.
      GTEST_SKIP() << "the x86-64 fixture runs only in a 64-bit process";
    }
    fixtures::ResetHost();
  }
  bool LoadFixture(MemoryLibrary& library) {
    return library.Load(fixtures::X64FixtureImage(), &ResolveHostImport, kResolverValue);
  }
};

// Follows one library through its whole life: load, calls in both directions, unload, and a second
// Free.
TEST_F(X64FixtureTest, LoadsAtItsPreferredBaseRunsItsCodeAndUnloads) {
  MemoryLibrary library;
  ASSERT_TRUE(LoadFixture(library));
  EXPECT_EQ(library.ModuleBase(), fixtures::kX64FixtureBase);
  // Exactly one attach must have been reported by the time Load returns.
  EXPECT_EQ(Host().entryCalls, std::vector<EntryCall>{kAttach});
  EXPECT_GT(library.EntryPoint(), library.ModuleBase());

  const auto add = reinterpret_cast<fixtures::AddFn>(library.FindExport("AddThroughHost"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(20, 22), 42);  // through HostAdd, imported by ordinal 5
  // A name made of digits is looked up as an ordinal.
  const auto read = reinterpret_cast<fixtures::ReadTableFn>(library.FindExport("7"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read(2), 13);
  // Comparing the whole list also proves that each import was asked for just once.
  EXPECT_EQ(Host().resolved, (std::vector<std::string>{"jiemahost.dll!5", "jiemahost.dll!HostDllMainCalled",
                                                       "jiemahost.dll!HostSkinAttach"}));  // in thunk order

  EXPECT_TRUE(library.Free());
  EXPECT_EQ(Host().entryCalls, (std::vector<EntryCall>{kAttach, kDetach}));
  // After Free the object must look as if nothing had been loaded, so the base, entry point and
  // lookups are all zero.
  EXPECT_EQ(library.ModuleBase(), 0u);
  EXPECT_EQ(library.EntryPoint(), 0u);
  EXPECT_EQ(library.FindExport("AddThroughHost"), 0u);
  EXPECT_TRUE(library.Free());  // nothing held: nothing to do
  // Still two calls: the second Free must not send another detach.
  EXPECT_EQ(Host().entryCalls.size(), 2u);
}

// Takes three addresses by name, then checks that other spellings lead to the same address or to
// 0. Ordinals 2 and 7 both lead to ReadTable.
TEST_F(X64FixtureTest, FindsExportsByExactNameAndByOrdinalText) {
  MemoryLibrary library;
  ASSERT_TRUE(LoadFixture(library));
  const std::uintptr_t add = library.FindExport("AddThroughHost");
  const std::uintptr_t read = library.FindExport("ReadTable");
  const std::uintptr_t skin = library.FindExport("AttachSkinData");
  ASSERT_NE(add, 0u);
  ASSERT_NE(read, 0u);
  ASSERT_NE(skin, 0u);
  struct Case {
    const char* name;
    std::uintptr_t expected;
  };
  const Case cases[] = {
      {"1", add},
      {"2", read},
      {"3", skin},
      {"7", read},
      {"4", 0},
      {"0", 0},
      {"9", 0},
      {"-1", 0},  // gap, below and above the range
      {"01", 0},
      {"addthroughhost", 0},
      {"ATTACHSKINDATA", 0},
      {"", 0},
      {"OnlyByOrdinal", 0},  // exported without a name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(library.FindExport(c.name), c.expected) << c.name;
  }
  EXPECT_TRUE(library.Free());
}

// The first copy holds the preferred range, so the second has to be placed elsewhere and can work
// only if its relocations were applied.
TEST_F(X64FixtureTest, ASecondCopyGoesElsewhereWithItsPointersRelocated) {
  MemoryLibrary first;
  MemoryLibrary second;
  ASSERT_TRUE(LoadFixture(first));
  ASSERT_TRUE(LoadFixture(second));
  ASSERT_EQ(first.ModuleBase(), fixtures::kX64FixtureBase);
  ASSERT_NE(second.ModuleBase(), fixtures::kX64FixtureBase);

  const auto* tableFirst = reinterpret_cast<const std::uint8_t*>(first.FindExport("table"));
  const auto* tableSecond = reinterpret_cast<const std::uint8_t*>(second.FindExport("table"));
  ASSERT_NE(tableFirst, nullptr);
  ASSERT_NE(tableSecond, nullptr);
  for (int i = 0; i < 3; ++i) {
    // Each table entry is an absolute pointer; taking away its own copy's base leaves an RVA,
    // which must be the same in both copies. An entry left unrelocated would still point into the
    // first copy's range and miss this match.
    const std::uint64_t rvaFirst = testing::Get64(tableFirst + 8 * i) - first.ModuleBase();
    const std::uint64_t rvaSecond = testing::Get64(tableSecond + 8 * i) - second.ModuleBase();
    EXPECT_EQ(rvaFirst, rvaSecond) << i;
    EXPECT_LT(rvaSecond, 0x10000u) << i;
  }
  const auto read = reinterpret_cast<fixtures::ReadTableFn>(second.FindExport("ReadTable"));
  // Runs code in the moved copy, which must find its table at the new address.
  EXPECT_EQ(read(0), 7);
  EXPECT_TRUE(second.Free());
  EXPECT_TRUE(first.Free());
}

// When the entry point answers 0 to the attach, Load fails, yet a detach must still follow.
TEST_F(X64FixtureTest, ARefusingEntryPointIsDetachedAndTheMemoryReleased) {
  MemoryLibrary library;
  // Set after SetUp, whose ResetHost would put it back to 1.
  Host().attachResult = 0;
  EXPECT_FALSE(LoadFixture(library));
  EXPECT_EQ(library.ModuleBase(), 0u);
  EXPECT_EQ(Host().entryCalls, (std::vector<EntryCall>{kAttach, kDetach}));

  Host().attachResult = 1;
  ASSERT_TRUE(LoadFixture(library));
  EXPECT_EQ(library.ModuleBase(), fixtures::kX64FixtureBase);  // the preferred range was given back
  EXPECT_TRUE(library.Free());
}

// Both failures happen while imports are resolved. The entry point must not have run by then,
// since it could call through an import without an address.
TEST_F(X64FixtureTest, AnImportNobodySuppliesFailsTheLoadBeforeTheEntryPoint) {
  MemoryLibrary library;
  EXPECT_FALSE(library.Load(fixtures::X64FixtureImage()));                         // no resolver
  // ResolveHostImport returns 0 for any value but kResolverValue, so passing 1 makes it refuse
  // each import.
  EXPECT_FALSE(library.Load(fixtures::X64FixtureImage(), &ResolveHostImport, 1));  // it declines
  EXPECT_EQ(library.ModuleBase(), 0u);
  EXPECT_TRUE(Host().entryCalls.empty());
  ASSERT_TRUE(LoadFixture(library));
  // Getting the preferred base shows that neither failed load kept the range.
  EXPECT_EQ(library.ModuleBase(), fixtures::kX64FixtureBase);
  EXPECT_TRUE(library.Free());
}

// Reuses one object for several loads; the old image must be detached before the new one is
// attached.
TEST_F(X64FixtureTest, LoadingAgainUnloadsTheHeldImageFirst) {
  MemoryLibrary library;
  ASSERT_TRUE(LoadFixture(library));
  ASSERT_TRUE(LoadFixture(library));
  EXPECT_EQ(library.ModuleBase(), fixtures::kX64FixtureBase);
  EXPECT_EQ(Host().entryCalls, (std::vector<EntryCall>{kAttach, kDetach, kAttach}));
  // Ten bytes are too short for even a DOS header.
  EXPECT_FALSE(library.Load(std::vector<std::uint8_t>(10)));
  EXPECT_EQ(library.ModuleBase(), 0u);  // the held image went even though the new one failed
  // The fourth call is the detach of the image that was held before the failed load.
  EXPECT_EQ(Host().entryCalls.size(), 4u);
}

// The i686 library: another processor's code in this 64-bit process.
std::uintptr_t FakeAddresses(const char* /*library*/, const char* function, std::intptr_t /*value*/) {
  // Non-zero for any function text, so each import counts as supplied: "5" gives 0x1035. These
  // addresses must not be called, which holds as long as the i686 code is only mapped.
  return 0x1000 + static_cast<std::uintptr_t>(function[0]);
}

std::vector<std::uint8_t> WithoutLibraryBit(std::span<const std::uint8_t> image) {
  std::vector<std::uint8_t> copy(image.begin(), image.end());
  // Offset 60 of the DOS header holds the file offset of the NT headers.
  const std::uint32_t nt = testing::Get32(copy.data() + 60);
  // The characteristics start at nt + 22 in little-endian order, so flag 0x2000 is bit 0x20 of the
  // byte at nt + 23. Only the copy changes.
  copy[nt + 23] &= static_cast<std::uint8_t>(~0x20);  // high byte of the characteristics: 0x2000
  return copy;
}

// Loads the same image twice: marked as a library it must be refused, and with that mark cleared
// it is mapped without its entry point being called.
TEST(I686FixtureTest, AnotherMachinesLibraryIsNeverRunAndFailsCleanly) {
  if (sizeof(void*) != 8) {
    // In a 32-bit process the image would not be foreign, so the expected refusal would not apply.
    GTEST_SKIP() << "i686 is the host's own machine here";
  }
  fixtures::ResetHost();
  MemoryLibrary library;
  EXPECT_FALSE(library.Load(fixtures::I686FixtureImage(), &FakeAddresses));
  EXPECT_EQ(library.ModuleBase(), 0u);

  const std::vector<std::uint8_t> inspectable = WithoutLibraryBit(fixtures::I686FixtureImage());
  ASSERT_TRUE(library.Load(inspectable, &FakeAddresses));
  EXPECT_EQ(library.ModuleBase(), fixtures::kI686FixtureBase);  // released by the failed load
  EXPECT_TRUE(Host().entryCalls.empty());
  EXPECT_TRUE(library.Free());
}

// Maps two copies at once so that one has to move, then compares their tables as the x86-64 test
// does, but with 4-byte entries.
TEST(I686FixtureTest, IsMappedWithHighLowRelocationsThirtyTwoBitThunksAndExports) {
  if (sizeof(void*) != 8) {
    GTEST_SKIP() << "i686 is the host's own machine here";
  }
  const std::vector<std::uint8_t> image = WithoutLibraryBit(fixtures::I686FixtureImage());
  MemoryLibrary first;
  MemoryLibrary second;
  ASSERT_TRUE(first.Load(image, &FakeAddresses));
  ASSERT_TRUE(second.Load(image, &FakeAddresses));
  ASSERT_NE(second.ModuleBase(), first.ModuleBase());

  const auto* tableFirst = reinterpret_cast<const std::uint8_t*>(first.FindExport("table"));
  // Looked up by ordinal here and by name above, so the comparison also ties ordinal 8 to "table".
  const auto* tableSecond = reinterpret_cast<const std::uint8_t*>(second.FindExport("8"));
  ASSERT_NE(tableFirst, nullptr);
  ASSERT_NE(tableSecond, nullptr);
  for (int i = 0; i < 3; ++i) {
    // 32-bit pointers: the relocation delta is applied modulo 2^32.
    const std::uint32_t rvaFirst =
        testing::Get32(tableFirst + 4 * i) - static_cast<std::uint32_t>(first.ModuleBase());
    // Both sides are cut to 32 bits, so the unsigned subtraction gives the right RVA even if the
    // second base lies above 4 GiB.
    const std::uint32_t rvaSecond =
        testing::Get32(tableSecond + 4 * i) - static_cast<std::uint32_t>(second.ModuleBase());
    EXPECT_EQ(rvaFirst, rvaSecond) << i;
    // A small bound also rules out two tables that agree but hold no RVAs of this library.
    EXPECT_LT(rvaSecond, 0x10000u) << i;
  }
  EXPECT_EQ(first.FindExport("ReadTable"), first.FindExport("7"));
  EXPECT_NE(first.FindExport("AttachSkinData"), 0u);
  // Name lookup is case-sensitive for this image too.
  EXPECT_EQ(first.FindExport("attachskindata"), 0u);
  EXPECT_TRUE(second.Free());
  EXPECT_TRUE(first.Free());
}

}  // namespace
}  // namespace jiema
