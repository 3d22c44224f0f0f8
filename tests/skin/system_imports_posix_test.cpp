// Without a system loader for Windows libraries, imports come from the host's registry of functions.
#include <gtest/gtest.h>

#include "image_writer.h"
#include "platform/posix/host_functions.h"
#include "skin/memory_library.h"

namespace jiema {
namespace {

// Zero means the resolver has no address, which passes the import on to the registry.
std::uintptr_t Declines(const char*, const char*, std::intptr_t) {
  return 0;
}
std::uintptr_t Supplies(const char*, const char*, std::intptr_t) {
  return 0x9999;
}

class HostRegistryTest : public ::testing::Test {
 protected:
  // The registry outlives each test, so entries left behind would reach the next one.
  void TearDown() override { platform::ClearHostFunctions(); }
  // image_ is built from sample_, so sample_ has to be declared first. The library name is in
  // capitals here while the tests register it in small letters, so the loads succeed only if
  // library names match in any letter case.
  testing::SampleImage sample_ = testing::MakeSampleImage("KERNEL32.dll", "GetTickCount", 3);
  std::vector<std::uint8_t> image_ = WriteImage(sample_.spec);
  std::uint64_t Thunk(const MemoryLibrary& library, std::uint32_t rva) {
    return testing::Get64(reinterpret_cast<const std::uint8_t*>(library.ModuleBase()) + rva);
  }
};

TEST_F(HostRegistryTest, IsEmptyByDefaultSoUnresolvedImportsFail) {
  MemoryLibrary library;
  EXPECT_FALSE(library.Load(image_));
  EXPECT_FALSE(library.Load(image_, &Declines));
}

TEST_F(HostRegistryTest, SuppliesWhatTheResolverLeavesByNameAndOrdinal) {
  platform::RegisterHostFunction("kernel32.dll", "GetTickCount", 0x1234);
  platform::RegisterHostOrdinal("kernel32.dll", 3, 0x5678);
  MemoryLibrary library;
  // The image has one import by name and one by ordinal, and the load fails unless both are found.
  ASSERT_TRUE(library.Load(image_, &Declines));
  EXPECT_EQ(Thunk(library, sample_.thunkRva), 0x1234u);
  EXPECT_EQ(Thunk(library, sample_.ordinalThunkRva), 0x5678u);
  ASSERT_TRUE(library.Load(image_, &Supplies));  // the resolver is asked first
  EXPECT_EQ(Thunk(library, sample_.thunkRva), 0x9999u);
  EXPECT_TRUE(library.Free());
}

TEST_F(HostRegistryTest, FunctionNamesAreExactAndClearingForgetsEverything) {
  platform::RegisterHostFunction("kernel32.dll", "gettickcount", 0x1234);
  platform::RegisterHostOrdinal("kernel32.dll", 3, 0x5678);
  MemoryLibrary library;
  // The ordinal is registered, so this failure comes from the letter case of the function name
  // alone.
  EXPECT_FALSE(library.Load(image_));
  platform::RegisterHostFunction("kernel32.dll", "GetTickCount", 0x1234);
  ASSERT_TRUE(library.Load(image_));
  EXPECT_TRUE(library.Free());
  platform::ClearHostFunctions();
  EXPECT_FALSE(library.Load(image_));
}

}  // namespace
}  // namespace jiema
