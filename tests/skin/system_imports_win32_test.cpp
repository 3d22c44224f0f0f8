// Imports the resolver leaves are looked up with LoadLibraryA and GetProcAddress.
#include <gtest/gtest.h>

#include <windows.h>

#include "image_writer.h"
#include "skin/memory_library.h"

namespace jiema {
namespace {

std::uintptr_t Declines(const char*, const char*, std::intptr_t) {
  return 0;
}

std::uint64_t Thunk(const MemoryLibrary& library, std::uint32_t rva) {
  return testing::Get64(reinterpret_cast<const std::uint8_t*>(library.ModuleBase()) + rva);
}

TEST(SystemImportsTest, ComeFromTheSystemLibraryByNameAndOrdinal) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel32, nullptr);
  // Look an ordinal up the way the loader will, then use it in the image.
  const testing::SampleImage sample = testing::MakeSampleImage("KERNEL32.dll", "GetTickCount", 1);
  const auto by_name = reinterpret_cast<std::uintptr_t>(GetProcAddress(kernel32, "GetTickCount"));
  const auto by_ordinal = reinterpret_cast<std::uintptr_t>(GetProcAddress(kernel32, MAKEINTRESOURCEA(1)));
  MemoryLibrary library;
  ASSERT_TRUE(library.Load(WriteImage(sample.spec), &Declines));
  EXPECT_EQ(Thunk(library, sample.thunk_rva), by_name);
  EXPECT_EQ(Thunk(library, sample.ordinal_thunk_rva), by_ordinal);
  EXPECT_TRUE(library.Free());
}

TEST(SystemImportsTest, AMissingLibraryOrFunctionFailsTheLoad) {
  MemoryLibrary library;
  EXPECT_FALSE(library.Load(WriteImage(testing::MakeSampleImage("jiema-no-such.dll", "F", 1).spec)));
  EXPECT_FALSE(library.Load(WriteImage(testing::MakeSampleImage("kernel32.dll", "NoSuchFunction", 1).spec)));
}

}  // namespace
}  // namespace jiema
