#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace jiema {

// Supplies an import of a mapped image: resolver(library name, function name, resolver value) gives the
// function's address, or 0 to leave the lookup to the system. An import by ordinal is named by the
// ordinal in decimal text.
using ImportResolver = std::uintptr_t (*)(const char* library, const char* function, std::intptr_t value);

// Maps a library image held in memory (Portable Executable, 32-bit and, in a 64-bit process, 64-bit)
// without the system's loader: sections, base relocations, imports and the library's entry point.
// Every structure is read with bounds checks, so a malformed image fails to load instead of reading
// or writing outside the image.
//
// An image of another processor is mapped and relocated for inspection but never run: a library of
// another machine fails to load. Destroying the object leaves a loaded image mapped (the process keeps
// it until it ends); call Free to unload.
class MemoryLibrary {
 public:
  MemoryLibrary() = default;
  ~MemoryLibrary() = default;
  MemoryLibrary(const MemoryLibrary&) = delete;
  MemoryLibrary& operator=(const MemoryLibrary&) = delete;

  // Maps `image`, unloading a previously held one first. False, with nothing mapped, on any failure.
  bool Load(std::span<const std::uint8_t> image, ImportResolver resolver = nullptr,
            std::intptr_t resolverValue = 0);

  // Unloads the held image (a library's entry point is told it detaches). True when none is held after.
  bool Free();

  // Address of an export given by name (exact case) or by its ordinal in decimal text; 0 when the
  // export is missing, lies outside the image or nothing is loaded.
  std::uintptr_t FindExport(std::string_view name) const;

  // Base + entry-point address of the held image; 0 when nothing is loaded.
  std::uintptr_t EntryPoint() const;

  // The base address (the module handle); 0 when nothing is loaded.
  std::uintptr_t ModuleBase() const { return reinterpret_cast<std::uintptr_t>(base_); }

 private:
  std::uint8_t* base_ = nullptr;
  std::size_t size_ = 0;
  std::uintptr_t attachedEntry_ = 0;  // the entry point told of the attach; it alone is told of the detach
};

}  // namespace jiema
