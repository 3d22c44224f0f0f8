#pragma once

#include <string>
#include <string_view>

// Code page 936 <-> UTF-16, the conversions the system itself provides (Windows converts with code
// page 936, the POSIX build with a table that reproduces it). Invalid or truncated byte sequences and
// characters that code page 936 lacks never fail; they become replacement characters as Windows makes
// them. Code includes text/cp936.h, which adds the UTF-8 side.
namespace jiema {

std::u16string Cp936ToUtf16(std::string_view bytes);
std::string Utf16ToCp936(std::u16string_view text);

}  // namespace jiema
