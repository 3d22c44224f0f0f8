/*
 * Supplies the program name as a view of a string literal, valid for the whole run.
 */
#include "app/client_version.h"

namespace jiema {

std::string_view ProgramName() {
  return "jiema";
}

}  // namespace jiema
