#include <windows.h>

#include "platform/cp936.h"

namespace jiema {
namespace {

constexpr UINT kCodePage = 936;

// MultiByteToWideChar takes int lengths; longer texts go in pieces that end on a character boundary
// (a lead byte keeps its next byte unless that is a NUL, the way the conversion pairs them).
std::size_t PieceEnd(std::string_view bytes, std::size_t from, std::size_t limit) {
  std::size_t at = from;
  while (at < bytes.size() && at - from < limit) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const bool pair = byte >= 0x81 && byte <= 0xFE && at + 1 < bytes.size() && bytes[at + 1] != '\0';
    if (pair && at + 2 - from > limit)
      break;
    at += pair ? 2 : 1;
  }
  return at;
}

constexpr std::size_t kPiece = 1u << 28;

}  // namespace

std::u16string Cp936ToUtf16(std::string_view bytes) {
  std::u16string out;
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t end = bytes.size() - from <= kPiece ? bytes.size() : PieceEnd(bytes, from, kPiece);
    const int length = static_cast<int>(end - from);
    const int units = MultiByteToWideChar(kCodePage, 0, bytes.data() + from, length, nullptr, 0);
    if (units <= 0)
      return {};
    const std::size_t before = out.size();
    out.resize(before + static_cast<std::size_t>(units));
    MultiByteToWideChar(kCodePage, 0, bytes.data() + from, length, reinterpret_cast<wchar_t*>(&out[before]),
                        units);
    from = end;
  }
  return out;
}

std::string Utf16ToCp936(std::u16string_view text) {
  std::string out;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t length = text.size() - from < kPiece ? text.size() - from : kPiece;
    const auto* units = reinterpret_cast<const wchar_t*>(text.data() + from);
    const int count = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(kCodePage, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
      return {};
    const std::size_t before = out.size();
    out.resize(before + static_cast<std::size_t>(bytes));
    WideCharToMultiByte(kCodePage, 0, units, count, &out[before], bytes, nullptr, nullptr);
    from += length;
  }
  return out;
}

}  // namespace jiema
