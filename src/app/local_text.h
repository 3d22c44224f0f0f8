#pragma once

#include <string>
#include <string_view>

namespace jiema {

// The program's own texts are written in UTF-8 source files; at run time every text of the core is
// code-page-936 bytes. Local() converts a literal once where it is used.
std::string Local(std::string_view utf8);

// The title of every message box unless a window names another one.
std::string DefaultMessageTitle();

}  // namespace jiema
