#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace jiema {

// Form bodies (application/x-www-form-urlencoded). The keys, their order and the separators are the
// protocol's; every value is percent-encoded so that a password, card key or project name holding
// "&", "=", "+" or "%" reaches the service as typed.

// The charset in which the request routine puts the body on the wire.
enum class FormCharset {
  kCp936,  // HttpFetch sends the body's code-page-936 bytes as they are
  kUtf8,   // HttpObjectFetch sends a text body as UTF-8
};

// Percent-encodes raw bytes the way a browser encodes a form value: ASCII letters, digits and
// "*-._" stay, a space becomes "+", every other byte becomes "%XX" (upper-case hex).
std::string PercentEncodeFormBytes(std::string_view bytes);

// Encodes a code-page-936 value for a body sent in `charset`.
std::string EncodeFormValue(std::string_view value, FormCharset charset);

// Joins prefix/value pairs: each prefix ("platform_id=", "&project_id=", ...) is taken as it stands,
// each value is encoded for `charset`.
std::string BuildFormBody(std::initializer_list<std::pair<std::string_view, std::string_view>> fields,
                          FormCharset charset);

}  // namespace jiema
