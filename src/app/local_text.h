#pragma once

#include <string>

#include "text/cp936.h"  // Local()

namespace jiema {

// The title of every message box unless a window names another one.
std::string DefaultMessageTitle();

}  // namespace jiema
