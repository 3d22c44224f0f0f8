/*
 * Turns field values into a form-encoded request body. BuildFormBody passes each value through
 * EncodeFormValue, which converts it to the charset's bytes before PercentEncodeFormBytes escapes
 * them. Prefixes skip both steps, so they must already be valid form text.
 */
#include "service/form_body.h"

#include "text/cp936.h"

namespace jiema {

std::string PercentEncodeFormBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    // Unsigned, so that a byte from 0x80 up stays positive and byte >> 4 is a valid index into
    // kHex: 0xB3 gives "%B3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
                       byte == '_';
    if (plain) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string EncodeFormValue(std::string_view value, FormCharset charset) {
  return PercentEncodeFormBytes(charset == FormCharset::kUtf8 ? Cp936ToUtf8(value) : std::string(value));
}

std::string BuildFormBody(std::initializer_list<std::pair<std::string_view, std::string_view>> fields,
                          FormCharset charset) {
  std::string body;
  for (const auto& [prefix, value] : fields) {
    body += prefix;
    body += EncodeFormValue(value, charset);
  }
  return body;
}

}  // namespace jiema
