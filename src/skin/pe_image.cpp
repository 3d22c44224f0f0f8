/*
 * Turns raw bytes into checked header values in two layers: ByteRange answers a read with an empty
 * optional when the bytes run out, and ReadImageHeaders builds on it to fill an ImageHeaders or
 * give nothing. The extent of the DOS and NT headers is checked before the fields inside them are
 * read, which is why the later reads dereference their optionals without a test. Offsets are
 * 64-bit, so adding field offsets to a 32-bit value from the file cannot wrap.
 */
#include "skin/pe_image.h"

#include <cstring>

namespace jiema::pe {
namespace {

constexpr std::uint64_t kNtOffsetField = 60;
constexpr std::uint64_t kFileHeader = 4;  // from the NT headers
constexpr std::uint64_t kOptionalHeader = 24;
constexpr std::uint16_t kMagicPe32 = 0x10b;
constexpr std::uint16_t kMagicPe32Plus = 0x20b;
constexpr std::uint64_t kNtHeadersPe32 = 248;
constexpr std::uint64_t kNtHeadersPe32Plus = 264;

template <typename T>
std::optional<T> ReadLittleEndian(const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  // Subtracting after offset <= size is known avoids the wrap that offset + sizeof(T) could hit. A
  // 4-byte read at offset 62 of 64 bytes fails because 4 > 2.
  if (offset > size || sizeof(T) > size - offset) {
    return std::nullopt;
  }
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value |= static_cast<T>(static_cast<T>(data[offset + i]) << (8 * i));
  }
  return value;
}

bool HasPeSignature(const ByteRange& bytes, std::uint64_t ntOffset) {
  const auto signature = bytes.U32(ntOffset);
  return signature && *signature == 0x00004550;  // "PE\0\0"
}

}  // namespace

std::optional<std::uint16_t> ByteRange::U16(std::uint64_t offset) const {
  return ReadLittleEndian<std::uint16_t>(data_, size_, offset);
}
std::optional<std::uint32_t> ByteRange::U32(std::uint64_t offset) const {
  return ReadLittleEndian<std::uint32_t>(data_, size_, offset);
}
std::optional<std::uint64_t> ByteRange::U64(std::uint64_t offset) const {
  return ReadLittleEndian<std::uint64_t>(data_, size_, offset);
}

std::optional<std::string_view> ByteRange::Text(std::uint64_t offset) const {
  if (offset >= size_) {
    return std::nullopt;
  }
  const auto* start = data_ + offset;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, size_ - offset));
  if (end == nullptr) {
    return std::nullopt;
  }
  return std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
}

bool HasImageSignatures(const ByteRange& bytes) {
  if (bytes.size() < 64 || bytes.U16(0) != std::optional<std::uint16_t>(0x5a4d)) {  // "MZ"
    return false;
  }
  // The 64-byte minimum above covers the four bytes at 60, so the dereference is valid; the offset
  // they hold may still point anywhere and is checked by the signature read.
  return HasPeSignature(bytes, *bytes.U32(kNtOffsetField));
}

std::optional<ImageHeaders> ReadImageHeaders(const ByteRange& bytes) {
  if (bytes.size() < 64 || bytes.U16(0) != std::optional<std::uint16_t>(0x5a4d)) {
    return std::nullopt;
  }
  ImageHeaders h;
  h.ntOffset = *bytes.U32(kNtOffsetField);
  // The smaller layout is required first, which makes the magic readable before the layout is
  // known; PE32+ then has to pass its own, larger check.
  if (!bytes.Contains(h.ntOffset, kNtHeadersPe32) || !HasPeSignature(bytes, h.ntOffset)) {
    return std::nullopt;
  }
  const std::uint64_t file = h.ntOffset + kFileHeader;
  const std::uint64_t optional = h.ntOffset + kOptionalHeader;
  h.machine = *bytes.U16(file);
  h.sectionCount = *bytes.U16(file + 2);
  h.characteristics = *bytes.U16(file + 18);
  if ((h.characteristics & kCharacteristicExecutable) == 0) {
    return std::nullopt;
  }
  const std::uint16_t magic = *bytes.U16(optional);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus) {
    return std::nullopt;
  }
  h.pe32Plus = magic == kMagicPe32Plus;
  if (h.pe32Plus && !bytes.Contains(h.ntOffset, kNtHeadersPe32Plus)) {
    return std::nullopt;
  }
  h.entryRva = *bytes.U32(optional + 16);
  h.imageBase = h.pe32Plus ? *bytes.U64(optional + 24) : *bytes.U32(optional + 28);
  h.imageSize = *bytes.U32(optional + 56);
  h.directoryCount = *bytes.U32(optional + (h.pe32Plus ? 108 : 92));
  const std::uint64_t directories = optional + (h.pe32Plus ? 112 : 96);
  // All 16 entries are read whatever directoryCount says, and they fit: 24 + 96 + 16 * 8 = 248 for
  // PE32, 24 + 112 + 128 = 264 for PE32+. Directory() hides those past the count.
  for (std::size_t i = 0; i < h.directories.size(); ++i) {
    h.directories[i].rva = *bytes.U32(directories + 8 * i);
    h.directories[i].size = *bytes.U32(directories + 8 * i + 4);
  }
  // With ntOffset 128, PE32 and three sections, 128 + 248 + 3 * 40 = 496 bytes must be present.
  if (h.HeadersSize() > bytes.size()) {
    return std::nullopt;
  }
  return h;
}

}  // namespace jiema::pe
