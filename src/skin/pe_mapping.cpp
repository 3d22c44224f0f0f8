#include "skin/pe_mapping.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image_memory.h"

namespace jiema::pe {
namespace {

constexpr std::uint32_t kSectionExecute = 0x20000000;
constexpr std::uint32_t kSectionRead = 0x40000000;
constexpr std::uint32_t kSectionWrite = 0x80000000;
constexpr std::uint8_t kRead = 1;
constexpr std::uint8_t kWrite = 2;
constexpr std::uint8_t kExecute = 4;

constexpr std::uint16_t kRelocationHighLow = 3;
constexpr std::uint16_t kRelocationDir64 = 10;
constexpr std::uint64_t kRelocationBlockHeader = 8;

// Little-endian store of the low `width` bytes of `value`; false when it does not fit the mapping.
bool Store(const MappedImage& mapped, std::uint64_t offset, std::uint64_t value, std::size_t width) {
  if (!mapped.Bytes().Contains(offset, width)) {
    return false;
  }
  for (std::size_t i = 0; i < width; ++i) {
    mapped.base[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return true;
}

bool Relocate(const MappedImage& mapped, std::uint64_t target, std::uint16_t type, std::uint64_t delta) {
  const ByteRange bytes = mapped.Bytes();
  if (type == kRelocationHighLow) {
    const auto value = bytes.U32(target);
    return value && Store(mapped, target, *value + delta, 4);
  }
  if (type == kRelocationDir64) {
    const auto value = bytes.U64(target);
    return value && Store(mapped, target, *value + delta, 8);
  }
  return true;  // absolute padding entries and types that do not occur in these images
}

// The address of one import: the resolver first, then the system's lookup in the opened library.
std::uintptr_t LookUpImport(void* library, const char* library_name, std::uint64_t thunk, bool by_ordinal,
                            const char* function_name, ImportResolver resolver, std::intptr_t value) {
  std::uintptr_t address = 0;
  std::string ordinal_text;
  if (by_ordinal) {
    ordinal_text = std::to_string(static_cast<std::uint16_t>(thunk & 0xffff));
    function_name = ordinal_text.c_str();
  }
  if (resolver != nullptr) {
    address = resolver(library_name, function_name, value);
  }
  if (address == 0 && library != nullptr) {
    address = by_ordinal ? platform::FindImportByOrdinal(library, static_cast<std::uint16_t>(thunk & 0xffff))
                         : platform::FindImportByName(library, function_name);
  }
  return address;
}

bool ResolveLibrary(const MappedImage& mapped, bool pe32_plus, std::uint64_t descriptor,
                    ImportResolver resolver, std::intptr_t resolver_value) {
  const ByteRange bytes = mapped.Bytes();
  const auto name_rva = bytes.U32(descriptor + 12);
  const auto first_thunk = bytes.U32(descriptor + 16);
  const auto name = name_rva ? bytes.Text(*name_rva) : std::nullopt;
  if (!name || !first_thunk) {
    return false;
  }
  // The text lies inside the mapping and ends with its terminator, so it can be passed on as it is.
  const char* library_name = name->data();
  void* library = platform::OpenImportLibrary(library_name);
  const std::size_t width = pe32_plus ? 8 : 4;
  const std::uint64_t ordinal_flag = pe32_plus ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 31);
  for (std::uint64_t slot = *first_thunk;; slot += width) {
    const std::optional<std::uint64_t> thunk =
        pe32_plus ? bytes.U64(slot) : std::optional<std::uint64_t>(bytes.U32(slot));
    if (!thunk) {
      return false;  // the thunk array runs off the image
    }
    if (*thunk == 0) {
      return true;
    }
    const bool by_ordinal = (*thunk & ordinal_flag) != 0;
    const char* function_name = nullptr;
    if (!by_ordinal) {
      const auto function = bytes.Text(*thunk + 2);  // past the 2-byte hint
      if (!function) {
        return false;
      }
      function_name = function->data();
    }
    const std::uintptr_t address =
        LookUpImport(library, library_name, *thunk, by_ordinal, function_name, resolver, resolver_value);
    const std::uint64_t wide_address = address;
    if (address == 0 || (!pe32_plus && (wide_address >> 32) != 0)) {  // a 32-bit thunk cannot hold it
      return false;
    }
    if (!Store(mapped, slot, address, width)) {
      return false;
    }
  }
}

}  // namespace

bool CopyHeadersAndSections(std::span<const std::uint8_t> image, const ImageHeaders& headers,
                            const MappedImage& mapped) {
  const ByteRange source(image.data(), image.size());
  const std::uint64_t headers_size = headers.HeadersSize();
  if (!source.Contains(0, headers_size) || !mapped.Bytes().Contains(0, headers_size)) {
    return false;
  }
  std::memcpy(mapped.base, image.data(), headers_size);
  for (std::uint16_t i = 0; i < headers.section_count; ++i) {
    const std::uint64_t section = headers.SectionTable() + kSectionHeaderSize * i;
    const std::uint32_t rva = *source.U32(section + 12);
    const std::uint32_t raw_size = *source.U32(section + 16);
    const std::uint32_t raw_offset = *source.U32(section + 20);
    if (raw_size == 0 || rva == 0) {
      continue;
    }
    if (!source.Contains(raw_offset, raw_size) || !mapped.Bytes().Contains(rva, raw_size)) {
      return false;
    }
    std::memcpy(mapped.base + rva, image.data() + raw_offset, raw_size);
  }
  return true;
}

bool ApplyRelocations(const ImageHeaders& headers, const MappedImage& mapped) {
  const DataDirectory directory = headers.Directory(kDirectoryRelocation);
  if (directory.size == 0) {
    return true;
  }
  const ByteRange bytes = mapped.Bytes();
  if (!bytes.Contains(directory.rva, directory.size)) {
    return false;
  }
  const std::uint64_t delta = reinterpret_cast<std::uintptr_t>(mapped.base) - headers.image_base;
  const std::uint64_t end = std::uint64_t{directory.rva} + directory.size;
  std::uint64_t block = directory.rva;
  while (end - block >= kRelocationBlockHeader) {
    const std::uint32_t page = *bytes.U32(block);
    const std::uint32_t block_size = *bytes.U32(block + 4);
    if (page == 0) {
      break;
    }
    if (block_size < kRelocationBlockHeader || block_size > end - block) {
      return false;  // a block that cannot be walked or runs past the directory
    }
    for (std::uint64_t entry = block + kRelocationBlockHeader; entry + 2 <= block + block_size; entry += 2) {
      const std::uint16_t value = *bytes.U16(entry);
      if (!Relocate(mapped, std::uint64_t{page} + (value & 0x0fff), static_cast<std::uint16_t>(value >> 12),
                    delta)) {
        return false;
      }
    }
    block += block_size;
  }
  return true;
}

bool ResolveImports(const ImageHeaders& headers, const MappedImage& mapped, ImportResolver resolver,
                    std::intptr_t resolver_value) {
  const DataDirectory directory = headers.Directory(kDirectoryImport);
  if (directory.rva == 0) {
    return true;
  }
  const ByteRange bytes = mapped.Bytes();
  for (std::uint64_t descriptor = directory.rva;; descriptor += kImportDescriptorSize) {
    const auto first_thunk = bytes.U32(descriptor + 16);
    if (!bytes.Contains(descriptor, kImportDescriptorSize) || !first_thunk) {
      return false;
    }
    if (*first_thunk == 0) {
      return true;
    }
    if (!ResolveLibrary(mapped, headers.pe32_plus, descriptor, resolver, resolver_value)) {
      return false;
    }
  }
}

namespace {

platform::PageAccess AccessOf(std::uint8_t bits) {
  if ((bits & kExecute) != 0) {
    return (bits & kWrite) != 0 ? platform::PageAccess::kReadWriteExecute
                                : platform::PageAccess::kReadExecute;
  }
  if ((bits & kWrite) != 0) {
    return platform::PageAccess::kReadWrite;
  }
  return (bits & kRead) != 0 ? platform::PageAccess::kRead : platform::PageAccess::kNone;
}

}  // namespace

bool ProtectSections(const ImageHeaders& headers, const MappedImage& mapped) {
  const std::size_t page = platform::ImagePageSize();
  if (page == 0 || reinterpret_cast<std::uintptr_t>(mapped.base) % page != 0 || mapped.size == 0) {
    return false;
  }
  const std::size_t pages = (mapped.size - 1) / page + 1;
  std::vector<std::uint8_t> access(pages, kRead);  // headers and gaps
  std::vector<bool> claimed(pages, false);         // pages some section asked for
  const ByteRange bytes = mapped.Bytes();
  for (std::uint16_t i = 0; i < headers.section_count; ++i) {
    const std::uint64_t section = headers.SectionTable() + kSectionHeaderSize * i;
    const auto virtual_size = bytes.U32(section + 8);
    const auto rva = bytes.U32(section + 12);
    const auto raw_size = bytes.U32(section + 16);
    const auto characteristics = bytes.U32(section + 36);
    if (!virtual_size || !rva || !raw_size || !characteristics) {
      return false;
    }
    const std::uint64_t size = std::max(*virtual_size, *raw_size);
    if (size == 0 || *rva == 0 || *rva >= mapped.size) {
      continue;
    }
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{*rva} + size, mapped.size);
    const std::uint8_t bits = ((*characteristics & kSectionRead) != 0 ? kRead : 0) |
                              ((*characteristics & kSectionWrite) != 0 ? kWrite : 0) |
                              ((*characteristics & kSectionExecute) != 0 ? kExecute : 0);
    for (std::size_t p = *rva / page; p <= (end - 1) / page; ++p) {
      access[p] = claimed[p] ? static_cast<std::uint8_t>(access[p] | bits) : bits;
      claimed[p] = true;
    }
  }
  // The headers stay readable (FindExport and Free read them) even when a section shares their page.
  for (std::size_t p = 0; p <= (headers.HeadersSize() - 1) / page && p < pages; ++p) {
    access[p] |= kRead;
  }
  for (std::size_t first = 0; first < pages;) {
    std::size_t last = first;
    while (last + 1 < pages && access[last + 1] == access[first]) {
      ++last;
    }
    if (!platform::SetImageAccess(mapped.base + first * page, (last - first + 1) * page,
                                  AccessOf(access[first]))) {
      return false;
    }
    first = last + 1;
  }
  return true;
}

bool RunsOnHost(const ImageHeaders& headers) {
  const std::uint16_t host = platform::HostImageMachine();
  return host != 0 && headers.machine == host && headers.pe32_plus == (sizeof(void*) == 8);
}

}  // namespace jiema::pe
