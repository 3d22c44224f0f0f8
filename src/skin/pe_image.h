#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The parts of the Portable Executable layout that MemoryLibrary reads, each read checked against the
// bytes it comes from: a file image handed to Load or the memory it was mapped into.
namespace jiema::pe {

inline constexpr std::uint16_t kCharacteristicExecutable = 0x0002;
inline constexpr std::uint16_t kCharacteristicLibrary = 0x2000;
inline constexpr std::size_t kSectionHeaderSize = 40;
inline constexpr std::size_t kImportDescriptorSize = 20;
inline constexpr std::size_t kExportDirectorySize = 40;

inline constexpr std::size_t kDirectoryExport = 0;
inline constexpr std::size_t kDirectoryImport = 1;
inline constexpr std::size_t kDirectoryRelocation = 5;

// Little-endian reads inside [data, data + size); a read that does not fit gives nothing.
class ByteRange {
 public:
  ByteRange(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }
  bool Contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  std::optional<std::uint16_t> U16(std::uint64_t offset) const;
  std::optional<std::uint32_t> U32(std::uint64_t offset) const;
  std::optional<std::uint64_t> U64(std::uint64_t offset) const;
  // The zero-terminated text at `offset` (without the terminator); nothing when the range ends first.
  std::optional<std::string_view> Text(std::uint64_t offset) const;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

struct ImageHeaders {
  std::uint32_t ntOffset = 0;
  bool pe32Plus = false;  // 64-bit layout: 264-byte NT headers, 64-bit thunks
  std::uint16_t machine = 0;
  std::uint16_t sectionCount = 0;
  std::uint16_t characteristics = 0;
  std::uint32_t entryRva = 0;
  std::uint64_t imageBase = 0;
  std::uint32_t imageSize = 0;
  std::uint32_t directoryCount = 0;
  std::array<DataDirectory, 16> directories{};

  std::uint64_t SectionTable() const { return ntOffset + std::uint64_t{pe32Plus ? 264u : 248u}; }
  // NT headers plus the section table: what is copied to the start of the mapped image.
  std::uint64_t HeadersSize() const { return SectionTable() + kSectionHeaderSize * sectionCount; }
  bool IsLibrary() const { return (characteristics & kCharacteristicLibrary) != 0; }
  // The directory when the image has it, else an empty one.
  DataDirectory Directory(std::size_t index) const {
    return index < directoryCount && index < directories.size() ? directories[index] : DataDirectory{};
  }
};

// Reads and checks the DOS header, the NT headers and the extent of the section table: "MZ", the NT
// headers inside the bytes and beginning with "PE\0\0", the executable-image characteristic, a known
// optional-header layout and the whole section table inside the bytes.
std::optional<ImageHeaders> ReadImageHeaders(const ByteRange& bytes);

// Only "MZ" and the "PE\0\0" signature, as a mapped image is checked before it is unloaded.
bool HasImageSignatures(const ByteRange& bytes);

}  // namespace jiema::pe
