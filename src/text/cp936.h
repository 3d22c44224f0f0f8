#pragma once

#include <string>
#include <string_view>

#include "platform/cp936.h"

// Conversions between code page 936 (the local code page of the service's replies and of every text
// in the core) and Unicode. Both platforms give the same results: Cp936ToUtf16 and Utf16ToCp936 are
// the platform's own conversions (platform/cp936.h); UTF-8 is the same everywhere and lives here.
namespace jiema {

std::string Cp936ToUtf8(std::string_view bytes);
std::string Utf8ToCp936(std::string_view text);

// The program's own texts are written in UTF-8 source files; at run time every text of the core is
// code-page-936 bytes. Local() converts a literal where it is used (Utf8ToCp936 by its purpose).
std::string Local(std::string_view utf8);

}  // namespace jiema
