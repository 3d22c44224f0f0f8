#pragma once

#include <string>
#include <string_view>

namespace jiema {

// MD5 digest (RFC 1321) of `bytes`: 16 raw bytes, or the empty text when the platform's
// cryptographic service is unavailable.
std::string Md5Digest(std::string_view bytes);

}  // namespace jiema
