#pragma once

#include <string>
#include <string_view>

// Conversions between code page 936 (the local code page of the service's replies and of every text
// in the core) and Unicode. Both platforms give the same results: Windows converts with code page 936,
// the POSIX build with a table that reproduces it. Invalid or truncated byte sequences and characters
// that code page 936 lacks never fail; they become replacement characters as Windows makes them.
namespace jiema {

std::u16string Cp936ToUtf16(std::string_view bytes);
std::string Utf16ToCp936(std::u16string_view text);
std::string Cp936ToUtf8(std::string_view bytes);
std::string Utf8ToCp936(std::string_view text);

}  // namespace jiema
