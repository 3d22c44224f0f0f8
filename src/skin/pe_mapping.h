#pragma once

#include <cstdint>
#include <span>

#include "skin/memory_library.h"
#include "skin/pe_image.h"

// The steps of mapping an image into memory already reserved for it (SizeOfImage bytes at `base`).
// Each step fails, without touching memory outside the reservation, when the image is malformed.
namespace jiema::pe {

struct MappedImage {
  std::uint8_t* base = nullptr;
  std::size_t size = 0;

  ByteRange Bytes() const { return ByteRange(base, size); }
};

// Copies the headers and the raw data of every section with raw size and a virtual address.
bool CopyHeadersAndSections(std::span<const std::uint8_t> image, const ImageHeaders& headers,
                            const MappedImage& mapped);

// Adds base - ImageBase to every HIGHLOW (32-bit) and DIR64 (64-bit) relocation target.
bool ApplyRelocations(const ImageHeaders& headers, const MappedImage& mapped);

// Fills the import address tables from the resolver, then the system's library lookup.
bool ResolveImports(const ImageHeaders& headers, const MappedImage& mapped, ImportResolver resolver,
                    std::intptr_t resolverValue);

// Gives every page the access its section asks for (code read and execute, data read and write,
// constants read only; pages of several sections the union), the headers and the gaps read only.
// Runs after the relocations and the imports have been written.
bool ProtectSections(const ImageHeaders& headers, const MappedImage& mapped);

// Whether this process can run the image's code: its machine and pointer width are the host's.
bool RunsOnHost(const ImageHeaders& headers);

}  // namespace jiema::pe
