// Imports the resolver leaves are looked up with LoadLibraryA and GetProcAddress.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "image_writer.h"
#include "platform/image_memory.h"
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
  const auto byName = reinterpret_cast<std::uintptr_t>(GetProcAddress(kernel32, "GetTickCount"));
  const auto byOrdinal = reinterpret_cast<std::uintptr_t>(GetProcAddress(kernel32, MAKEINTRESOURCEA(1)));
  MemoryLibrary library;
  ASSERT_TRUE(library.Load(WriteImage(sample.spec), &Declines));
  EXPECT_EQ(Thunk(library, sample.thunkRva), byName);
  EXPECT_EQ(Thunk(library, sample.ordinalThunkRva), byOrdinal);
  EXPECT_TRUE(library.Free());
}

TEST(SystemImportsTest, AMissingLibraryOrFunctionFailsTheLoad) {
  MemoryLibrary library;
  EXPECT_FALSE(library.Load(WriteImage(testing::MakeSampleImage("jiema-no-such.dll", "F", 1).spec)));
  EXPECT_FALSE(library.Load(WriteImage(testing::MakeSampleImage("kernel32.dll", "NoSuchFunction", 1).spec)));
}

TEST(SystemImportsTest, ABareNameIsNeverLookedForBesideTheProgram) {
  // A file of that name beside the program, where the default search order looks first. It is no
  // library, so whoever opens it fails with "bad format"; from the system folder the name is missing.
  char program[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
  std::string planted(program);
  planted = planted.substr(0, planted.find_last_of("\\/") + 1) + "jiemaplanted.dll";
  HANDLE file = CreateFileA(planted.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "MZ not a library", 16, &written, nullptr);
  CloseHandle(file);

  ASSERT_EQ(LoadLibraryA("jiemaplanted.dll"), nullptr);
  const DWORD defaultOrder = GetLastError();
  SetLastError(0);
  EXPECT_EQ(platform::OpenImportLibrary("jiemaplanted.dll"), nullptr);
  const DWORD systemOnly = GetLastError();
  DeleteFileA(planted.c_str());
  EXPECT_NE(defaultOrder, ERROR_MOD_NOT_FOUND);  // the default order found the planted file
  EXPECT_EQ(systemOnly, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_NE(platform::OpenImportLibrary("kernel32.dll"), nullptr);
}

}  // namespace
}  // namespace jiema
