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
  if (!headers.IsLibrary() || !pe::RunsOnHost(headers) || headers.entry_rva == 0 ||
      headers.entry_rva >= mapped.size) {
    return std::nullopt;
  }
  return reinterpret_cast<std::uintptr_t>(mapped.base) + headers.entry_rva;
}

// Calls the library's entry point for the process attach; a refusal is answered with the detach.
// `attached_entry` is the entry point that accepted, 0 when none was called.
bool AttachLibrary(const pe::ImageHeaders& headers, const pe::MappedImage& mapped,
                   std::uintptr_t& attached_entry) {
  attached_entry = 0;
  if (!headers.IsLibrary()) {
    return true;
  }
  if (!pe::RunsOnHost(headers) || headers.entry_rva >= mapped.size) {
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
  attached_entry = *entry;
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
                         std::intptr_t resolver_value) {
  if (base_ != nullptr) {
    Free();
  }
  const auto headers = pe::ReadImageHeaders(pe::ByteRange(image.data(), image.size()));
  if (!headers || headers->image_size == 0 || headers->HeadersSize() > headers->image_size) {
    return false;
  }
  void* memory = platform::ReserveImageMemory(headers->image_base, headers->image_size);
  if (memory == nullptr) {
    return false;
  }
  const pe::MappedImage mapped{static_cast<std::uint8_t*>(memory), headers->image_size};
  std::uintptr_t attached_entry = 0;
  const bool mapped_ok =
      pe::CopyHeadersAndSections(image, *headers, mapped) && pe::ApplyRelocations(*headers, mapped) &&
      pe::ResolveImports(*headers, mapped, resolver, resolver_value) &&
      pe::ProtectSections(*headers, mapped) && AttachLibrary(*headers, mapped, attached_entry);
  if (!mapped_ok) {
    platform::ReleaseImageMemory(memory, mapped.size);
    return false;
  }
  base_ = mapped.base;
  size_ = mapped.size;
  attached_entry_ = attached_entry;
  return true;
}

bool MemoryLibrary::Free() {
  if (base_ == nullptr) {
    return true;
  }
  // Only the entry point that accepted the attach is told of the detach, and only while the headers
  // still read "MZ" and "PE" (the image's own code may have overwritten them).
  if (attached_entry_ != 0 && pe::HasImageSignatures(pe::ByteRange(base_, size_))) {
    platform::CallImageEntryPoint(attached_entry_, 0, kProcessDetach, 0);
  }
  if (platform::ReleaseImageMemory(base_, size_)) {
    base_ = nullptr;
    size_ = 0;
    attached_entry_ = 0;
  }
  return base_ == nullptr;
}

std::uintptr_t MemoryLibrary::EntryPoint() const {
  if (base_ == nullptr) {
    return 0;
  }
  const auto headers = pe::ReadImageHeaders(pe::ByteRange(base_, size_));
  return headers ? ModuleBase() + headers->entry_rva : 0;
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
  const std::uint32_t ordinal_base = *bytes.U32(directory.rva + 16);
  const std::uint32_t function_count = *bytes.U32(directory.rva + 20);
  const std::uint32_t name_count = *bytes.U32(directory.rva + 24);
  const std::uint32_t functions = *bytes.U32(directory.rva + 28);
  const std::uint32_t names = *bytes.U32(directory.rva + 32);
  const std::uint32_t name_ordinals = *bytes.U32(directory.rva + 36);

  // A function address of 0, or one outside the image, is no export.
  const auto address_at = [&](std::uint64_t index) -> std::uintptr_t {
    const auto rva = bytes.U32(functions + 4 * index);
    return rva && *rva != 0 && *rva < size_ ? ModuleBase() + *rva : 0;
  };

  if (const auto ordinal = OrdinalFromName(name)) {
    const std::int64_t index = *ordinal - std::int64_t{ordinal_base};
    return index >= 0 && index < function_count ? address_at(static_cast<std::uint64_t>(index)) : 0;
  }
  for (std::uint64_t i = 0; i < name_count; ++i) {
    const auto name_rva = bytes.U32(names + 4 * i);
    const auto index = bytes.U16(name_ordinals + 2 * i);
    if (!name_rva || !index) {
      return 0;  // the name tables run off the image
    }
    const auto export_name = bytes.Text(*name_rva);
    if (export_name && *export_name == name && *index < function_count) {
      if (const std::uintptr_t address = address_at(*index)) {
        return address;
      }
    }
  }
  return 0;
}

}  // namespace jiema
