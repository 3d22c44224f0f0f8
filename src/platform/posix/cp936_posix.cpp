#include "platform/cp936.h"
#include "platform/posix/cp936_tables.h"

namespace jiema {

// Mirrors MultiByteToWideChar(936, 0): a lead byte takes the next byte with it unless that byte is a
// NUL or missing (then the lead byte alone becomes '?'); a pair without a character becomes one '?'.
std::u16string Cp936ToUtf16(std::string_view bytes) {
  const auto& decode = posix::GetCp936Tables().decode;
  std::u16string out;
  out.resize(bytes.size());
  std::size_t used = 0;
  const std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size;) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out[used++] = byte;
      ++i;
    } else if (byte == 0x80) {
      out[used++] = 0x20AC;
      ++i;
    } else if (byte == 0xFF) {
      out[used++] = 0xF8F5;
      ++i;
    } else if (i + 1 >= size || bytes[i + 1] == '\0') {
      out[used++] = u'?';
      ++i;
    } else {
      const auto trail = static_cast<unsigned char>(bytes[i + 1]);
      out[used++] = (trail >= 0x40 && trail <= 0xFE)
                        ? decode[static_cast<std::size_t>(byte - 0x81) * 191 + (trail - 0x40)]
                        : u'?';
      i += 2;
    }
  }
  out.resize(used);
  return out;
}

// Mirrors WideCharToMultiByte(936, 0): best-fit substitutes where there is no exact character, '?'
// for everything else, a surrogate (paired or not) included.
std::string Utf16ToCp936(std::u16string_view text) {
  const auto& encode = posix::GetCp936Tables().encode;
  std::string out;
  out.resize(text.size() * 2);
  std::size_t used = 0;
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      out[used++] = static_cast<char>(unit);
      continue;
    }
    const std::uint16_t code = encode[unit];
    if (code == 0) {
      out[used++] = '?';
    } else if (code < 0x100) {
      out[used++] = static_cast<char>(code);
    } else {
      out[used++] = static_cast<char>(code >> 8);
      out[used++] = static_cast<char>(code & 0xFF);
    }
  }
  out.resize(used);
  return out;
}

}  // namespace jiema
