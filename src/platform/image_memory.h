#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What MemoryLibrary needs from the operating system to map a library image held in memory:
// executable memory, the system's own library lookup for the image's imports, and calls into
// mapped code with the calling convention of the image's machine.
namespace jiema::platform {

// The PE machine number of the code this process runs (0x8664 x86-64, 0x014c i386); 0 when
// mapped code can never be executed here.
std::uint16_t HostImageMachine();

// Reserves and commits `size` zero-filled bytes, readable, writable and executable, at
// `preferred_base` when that range is free, anywhere otherwise. nullptr when neither works.
void* ReserveImageMemory(std::uint64_t preferredBase, std::size_t size);

// Access of the pages of a mapped image, as its section table asks for them.
enum class PageAccess { kNone, kRead, kReadWrite, kReadExecute, kReadWriteExecute };

// The size of the pages whose access can be set one by one; 0 when unknown.
std::size_t ImagePageSize();

// Sets the access of the pages [address, address + size) of a range from ReserveImageMemory;
// `address` is page-aligned. False when the system refused.
bool SetImageAccess(void* address, std::size_t size, PageAccess access);

// Gives back a range obtained from ReserveImageMemory.
bool ReleaseImageMemory(void* base, std::size_t size);

// Opens the library an image imports from; nullptr when the system has no such library. A bare name
// is looked for in the system's own library folder only, never beside the program or in the current
// folder (where anyone who can write there could place a library of that name). Libraries opened
// this way stay open.
void* OpenImportLibrary(const char* name);

// Looks a function up in a library from OpenImportLibrary, by name or by ordinal; 0 when missing.
std::uintptr_t FindImportByName(void* library, const char* name);
std::uintptr_t FindImportByOrdinal(void* library, std::uint16_t ordinal);

// Calls a library entry point of the host's machine: entry(instance, reason, reserved).
int CallImageEntryPoint(std::uintptr_t entry, std::uintptr_t instance, std::uint32_t reason,
                        std::uintptr_t reserved);

// Calls a routine of the host's machine that takes six pointer-sized arguments and returns an int.
int CallImageRoutine(std::uintptr_t routine, const std::array<std::uintptr_t, 6>& args);

}  // namespace jiema::platform
