#include "skin/memory_library.h"

#include <charconv>
#include <optional>
#include <string>

#include "platform/image_memory.h"
#include "skin/pe_image.h"
#include "skin/pe_mapping.h"

namespace jiema {
namespace {

constexpr std::uint32_t kProcessDetach = 0;
constexpr std::uint32_t kProcessAttach = 1;

// A library's entry point, when the image has one this process can run.
std::optional<std::uintptr_t> RunnableEntryPoint(const pe::ImageHeaders& headers,
                                                 const pe::MappedImage& mapped) {
  if (!headers.IsLibrary() || !pe::RunsOnHost(headers) || headers.entryRva == 0 ||
      headers.entryRva >= mapped.size) {
    return std::nullopt;
  }
  return reinterpret_cast<std::uintptr_t>(mapped.base) + headers.entryRva;
}

// Calls the library's entry point for the process attach; a refusal is answered with the detach.
// `attached_entry` is the entry point that accepted, 0 when none was called.
bool AttachLibrary(const pe::ImageHeaders& headers, const pe::MappedImage& mapped,
                   std::uintptr_t& attachedEntry) {
  attachedEntry = 0;
  if (!headers.IsLibrary()) {
    return true;
  }
  if (!pe::RunsOnHost(headers) || headers.entryRva >= mapped.size) {
    return false;  // another processor's library, or an entry point outside the image
  }
  const auto entry = RunnableEntryPoint(headers, mapped);
  if (!entry) {
    return true;  // a library without an entry point has nothing to be told
  }
  if (platform::CallImageEntryPoint(*entry, 0, kProcessAttach, 0) == 0) {
    platform::CallImageEntryPoint(*entry, 0, kProcessDetach, 0);
    return false;
  }
  attachedEntry = *entry;
  return true;
}

// An export name that reads back unchanged as a 32-bit integer names an ordinal ("7", "-1"; not "07").
std::optional<std::int64_t> OrdinalFromName(std::string_view name) {
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (error != std::errc() || end != name.data() + name.size() || std::to_string(number) != name) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

bool MemoryLibrary::Load(std::span<const std::uint8_t> image, ImportResolver resolver,
                         std::intptr_t resolverValue) {
  if (base_ != nullptr) {
    Free();
  }
  const auto headers = pe::ReadImageHeaders(pe::ByteRange(image.data(), image.size()));
  if (!headers || headers->imageSize == 0 || headers->HeadersSize() > headers->imageSize) {
    return false;
  }
  void* memory = platform::ReserveImageMemory(headers->imageBase, headers->imageSize);
  if (memory == nullptr) {
    return false;
  }
  const pe::MappedImage mapped{static_cast<std::uint8_t*>(memory), headers->imageSize};
  std::uintptr_t attachedEntry = 0;
  const bool mappedOk =
      pe::CopyHeadersAndSections(image, *headers, mapped) && pe::ApplyRelocations(*headers, mapped) &&
      pe::ResolveImports(*headers, mapped, resolver, resolverValue) &&
      pe::ProtectSections(*headers, mapped) && AttachLibrary(*headers, mapped, attachedEntry);
  if (!mappedOk) {
    platform::ReleaseImageMemory(memory, mapped.size);
    return false;
  }
  base_ = mapped.base;
  size_ = mapped.size;
  attachedEntry_ = attachedEntry;
  return true;
}

bool MemoryLibrary::Free() {
  if (base_ == nullptr) {
    return true;
  }
  // Only the entry point that accepted the attach is told of the detach, and only while the headers
  // still read "MZ" and "PE" (the image's own code may have overwritten them).
  if (attachedEntry_ != 0 && pe::HasImageSignatures(pe::ByteRange(base_, size_))) {
    platform::CallImageEntryPoint(attachedEntry_, 0, kProcessDetach, 0);
  }
  if (platform::ReleaseImageMemory(base_, size_)) {
    base_ = nullptr;
    size_ = 0;
    attachedEntry_ = 0;
  }
  return base_ == nullptr;
}

std::uintptr_t MemoryLibrary::EntryPoint() const {
  if (base_ == nullptr) {
    return 0;
  }
  const auto headers = pe::ReadImageHeaders(pe::ByteRange(base_, size_));
  return headers ? ModuleBase() + headers->entryRva : 0;
}

std::uintptr_t MemoryLibrary::FindExport(std::string_view name) const {
  if (base_ == nullptr) {
    return 0;
  }
  const pe::ByteRange bytes(base_, size_);
  const auto headers = pe::ReadImageHeaders(bytes);
  if (!headers) {
    return 0;
  }
  const pe::DataDirectory directory = headers->Directory(pe::kDirectoryExport);
  if (directory.size == 0 || !bytes.Contains(directory.rva, pe::kExportDirectorySize)) {
    return 0;
  }
  const std::uint32_t ordinalBase = *bytes.U32(directory.rva + 16);
  const std::uint32_t functionCount = *bytes.U32(directory.rva + 20);
  const std::uint32_t nameCount = *bytes.U32(directory.rva + 24);
  const std::uint32_t functions = *bytes.U32(directory.rva + 28);
  const std::uint32_t names = *bytes.U32(directory.rva + 32);
  const std::uint32_t nameOrdinals = *bytes.U32(directory.rva + 36);

  // A function address of 0, or one outside the image, is no export.
  const auto addressAt = [&](std::uint64_t index) -> std::uintptr_t {
    const auto rva = bytes.U32(functions + 4 * index);
    return rva && *rva != 0 && *rva < size_ ? ModuleBase() + *rva : 0;
  };

  if (const auto ordinal = OrdinalFromName(name)) {
    const std::int64_t index = *ordinal - std::int64_t{ordinalBase};
    return index >= 0 && index < functionCount ? addressAt(static_cast<std::uint64_t>(index)) : 0;
  }
  for (std::uint64_t i = 0; i < nameCount; ++i) {
    const auto nameRva = bytes.U32(names + 4 * i);
    const auto index = bytes.U16(nameOrdinals + 2 * i);
    if (!nameRva || !index) {
      return 0;  // the name tables run off the image
    }
    const auto exportName = bytes.Text(*nameRva);
    if (exportName && *exportName == name && *index < functionCount) {
      if (const std::uintptr_t address = addressAt(*index)) {
        return address;
      }
    }
  }
  return 0;
}

}  // namespace jiema
