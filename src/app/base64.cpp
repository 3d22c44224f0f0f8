/*
 * Converts between raw bytes and Base64 by packing each group into a 24-bit number, three bytes on
 * one side and four 6-bit digits on the other. Encoding accepts any bytes; decoding gives up at
 * the first malformed group and returns no partial result. Empty input gives empty output in both
 * directions, not a failure.
 */
#include "app/base64.h"

namespace jiema {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for "=" too, which is how the decoder rejects padding in a wrong place.
int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // The unsigned char cast keeps bytes from 0x80 up from sign-extending into the other bits. A
    // lone "M" (0x4D) becomes 0x4D0000, whose top digits 19 and 16 give "TQ==".
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1)
      value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2)
      value |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += left > 1 ? kAlphabet[(value >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[value & 63] : '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    // One "=" in the third place means the fourth is something else, as in "AB=C".
    if (padding == 1 && text[i + 2] == '=') {
      return std::nullopt;
    }
    unsigned value = 0;
    for (int k = 0; k < 4 - padding; ++k) {
      const int v = ValueOf(text[i + static_cast<std::size_t>(k)]);
      if (v < 0) {
        return std::nullopt;
      }
      value |= static_cast<unsigned>(v) << (18 - 6 * k);
    }
    out += static_cast<char>((value >> 16) & 0xFF);
    if (padding < 2)
      out += static_cast<char>((value >> 8) & 0xFF);
    if (padding < 1)
      out += static_cast<char>(value & 0xFF);
  }
  return out;
}

}  // namespace jiema
