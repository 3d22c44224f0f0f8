#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jiema {

// RFC 4648 Base64, standard alphabet with "=" padding.
std::string Base64Encode(std::string_view bytes);

// Strict decoding: nullopt unless `text` is canonical Base64 (length a multiple of 4, only the
// alphabet, padding only at the end).
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace jiema
