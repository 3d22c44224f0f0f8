#pragma once

#include <string>
#include <string_view>

#include "app/ui_port.h"

namespace jiema {

// The name of the mark of the running copy: the lower-case hex MD5 of the code-page-936 bytes of
// a fixed text, the same in every copy on every machine. Empty when no digest can be computed.
std::string DefaultInstanceName();

// Makes sure that only one copy of the program runs within the user's logon. `name` empty means
// DefaultInstanceName(). When another copy holds the name, `message` is shown titled "友情提醒:" and
// the program ends with exit code 0 (the function returns false when the port's EndProgram returns).
// Returns true when this copy may go on: it holds the name now, or no name could be had (unguarded).
bool EnsureSingleInstance(std::string_view name, std::string_view message, UiPort& ui);

}  // namespace jiema
