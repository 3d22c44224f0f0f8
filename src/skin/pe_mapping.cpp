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

// Adds the delta modulo the target's width, so a base below ImageBase works too. With ImageBase
// 0x10000000 and base 0x00500000, a 32-bit 0x10001234 becomes 0x00501234, because Store drops the
// upper half of the 64-bit sum.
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
std::uintptr_t LookUpImport(void* library, const char* libraryName, std::uint64_t thunk, bool byOrdinal,
                            const char* functionName, ImportResolver resolver, std::intptr_t value) {
  std::uintptr_t address = 0;
  // Declared at function scope because functionName points into it until the resolver has
  // returned. A 32-bit thunk 0x80000011 gives ordinal 17 and the text "17".
  std::string ordinalText;
  if (byOrdinal) {
    ordinalText = std::to_string(static_cast<std::uint16_t>(thunk & 0xffff));
    functionName = ordinalText.c_str();
  }
  if (resolver != nullptr) {
    address = resolver(libraryName, functionName, value);
  }
  if (address == 0 && library != nullptr) {
    address = byOrdinal ? platform::FindImportByOrdinal(library, static_cast<std::uint16_t>(thunk & 0xffff))
                        : platform::FindImportByName(library, functionName);
  }
  return address;
}

// Walks one library's FirstThunk array up to its zero entry and replaces each thunk with an
// address. The array is both input and output, so a slot must be read before it is stored to. One
// import that cannot be resolved fails the whole library, leaving earlier slots filled.
bool ResolveLibrary(const MappedImage& mapped, bool pe32Plus, std::uint64_t descriptor,
                    ImportResolver resolver, std::intptr_t resolverValue) {
  const ByteRange bytes = mapped.Bytes();
  const auto nameRva = bytes.U32(descriptor + 12);
  const auto firstThunk = bytes.U32(descriptor + 16);
  const auto name = nameRva ? bytes.Text(*nameRva) : std::nullopt;
  if (!name || !firstThunk) {
    return false;
  }
  // The text lies inside the mapping and ends with its terminator, so it can be passed on as it is.
  const char* libraryName = name->data();
  // A null handle is not a failure yet: LookUpImport then depends on the resolver alone.
  void* library = platform::OpenImportLibrary(libraryName);
  const std::size_t width = pe32Plus ? 8 : 4;
  const std::uint64_t ordinalFlag = pe32Plus ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 31);
  for (std::uint64_t slot = *firstThunk;; slot += width) {
    const std::optional<std::uint64_t> thunk =
        pe32Plus ? bytes.U64(slot) : std::optional<std::uint64_t>(bytes.U32(slot));
    if (!thunk) {
      return false;  // the thunk array runs off the image
    }
    if (*thunk == 0) {
      return true;
    }
    const bool byOrdinal = (*thunk & ordinalFlag) != 0;
    const char* functionName = nullptr;
    if (!byOrdinal) {
      // The thunk is the RVA of a hint followed by the name, so a thunk of 0x3000 has its text at
      // 0x3002.
      const auto function = bytes.Text(*thunk + 2);  // past the 2-byte hint
      if (!function) {
        return false;
      }
      functionName = function->data();
    }
    const std::uintptr_t address =
        LookUpImport(library, libraryName, *thunk, byOrdinal, functionName, resolver, resolverValue);
    const std::uint64_t wideAddress = address;
    if (address == 0 || (!pe32Plus && (wideAddress >> 32) != 0)) {  // a 32-bit thunk cannot hold it
      return false;
    }
    if (!Store(mapped, slot, address, width)) {
      return false;
    }
  }
}

}  // namespace

// Expects headers read from this same image: the section fields are dereferenced untested because
// the table lies within headersSize, which is checked first.
bool CopyHeadersAndSections(std::span<const std::uint8_t> image, const ImageHeaders& headers,
                            const MappedImage& mapped) {
  const ByteRange source(image.data(), image.size());
  const std::uint64_t headersSize = headers.HeadersSize();
  if (!source.Contains(0, headersSize) || !mapped.Bytes().Contains(0, headersSize)) {
    return false;
  }
  std::memcpy(mapped.base, image.data(), headersSize);
  for (std::uint16_t i = 0; i < headers.sectionCount; ++i) {
    const std::uint64_t section = headers.SectionTable() + kSectionHeaderSize * i;
    const std::uint32_t rva = *source.U32(section + 12);
    const std::uint32_t rawSize = *source.U32(section + 16);
    const std::uint32_t rawOffset = *source.U32(section + 20);
    // A section without raw data has nothing to copy, and its bytes in the reservation stay as
    // they were.
    if (rawSize == 0 || rva == 0) {
      continue;
    }
    if (!source.Contains(rawOffset, rawSize) || !mapped.Bytes().Contains(rva, rawSize)) {
      return false;
    }
    std::memcpy(mapped.base + rva, image.data() + rawOffset, rawSize);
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
  // Unsigned wrap-around stands for a negative distance when the image sits below its preferred
  // base.
  const std::uint64_t delta = reinterpret_cast<std::uintptr_t>(mapped.base) - headers.imageBase;
  const std::uint64_t end = std::uint64_t{directory.rva} + directory.size;
  std::uint64_t block = directory.rva;
  // The block never passes end, because a block size larger than the remainder is refused below;
  // that keeps this subtraction from wrapping. The minimum size of 8 makes every round advance, so
  // the loop ends.
  while (end - block >= kRelocationBlockHeader) {
    const std::uint32_t page = *bytes.U32(block);
    const std::uint32_t blockSize = *bytes.U32(block + 4);
    if (page == 0) {
      break;
    }
    if (blockSize < kRelocationBlockHeader || blockSize > end - block) {
      return false;  // a block that cannot be walked or runs past the directory
    }
    // Each 2-byte entry holds the type in its top 4 bits and the offset within the page in the low
    // 12. In page 0x2000, entry 0x3A10 is type 3 at 0x2A10. A 12-byte block has two entries after
    // its 8-byte header.
    for (std::uint64_t entry = block + kRelocationBlockHeader; entry + 2 <= block + blockSize; entry += 2) {
      const std::uint16_t value = *bytes.U16(entry);
      if (!Relocate(mapped, std::uint64_t{page} + (value & 0x0fff), static_cast<std::uint16_t>(value >> 12),
                    delta)) {
        return false;
      }
    }
    block += blockSize;
  }
  return true;
}

// Descriptors are walked until one has a zero FirstThunk; the directory's size is not consulted.
// Without such an end marker the walk reaches the end of the mapping and fails there.
bool ResolveImports(const ImageHeaders& headers, const MappedImage& mapped, ImportResolver resolver,
                    std::intptr_t resolverValue) {
  const DataDirectory directory = headers.Directory(kDirectoryImport);
  if (directory.rva == 0) {
    return true;
  }
  const ByteRange bytes = mapped.Bytes();
  for (std::uint64_t descriptor = directory.rva;; descriptor += kImportDescriptorSize) {
    const auto firstThunk = bytes.U32(descriptor + 16);
    if (!bytes.Contains(descriptor, kImportDescriptorSize) || !firstThunk) {
      return false;
    }
    if (*firstThunk == 0) {
      return true;
    }
    if (!ResolveLibrary(mapped, headers.pe32Plus, descriptor, resolver, resolverValue)) {
      return false;
    }
  }
}

namespace {

// Write access brings read access with it, and so does execute, because PageAccess is used here
// without write-only or execute-only choices.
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
  for (std::uint16_t i = 0; i < headers.sectionCount; ++i) {
    const std::uint64_t section = headers.SectionTable() + kSectionHeaderSize * i;
    const auto virtualSize = bytes.U32(section + 8);
    const auto rva = bytes.U32(section + 12);
    const auto rawSize = bytes.U32(section + 16);
    const auto characteristics = bytes.U32(section + 36);
    if (!virtualSize || !rva || !rawSize || !characteristics) {
      return false;
    }
    const std::uint64_t size = std::max(*virtualSize, *rawSize);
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
  // Every page stays readable, the headers even when a section shares their page: Free reads the
  // headers and FindExport the export tables, wherever the image puts them, and a section that asks
  // for no access at all would make that lookup fault.
  for (std::uint8_t& bits : access) {
    bits |= kRead;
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

// A host machine of 0 matches no image, even one whose own machine field is 0.
bool RunsOnHost(const ImageHeaders& headers) {
  const std::uint16_t host = platform::HostImageMachine();
  return host != 0 && headers.machine == host && headers.pe32Plus == (sizeof(void*) == 8);
}

}  // namespace jiema::pe
