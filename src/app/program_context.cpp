#include "app/app_context.h"
#include "platform/profile_file.h"

namespace jiema {

// Kept apart from AppContext so that code using a context of its own does not pull in the system's
// request routines.
std::unique_ptr<AppContext> CreateProgramContext() {
  return std::make_unique<AppContext>(LoadSettings(SettingsFile()), SystemHttpRoutines(),
                                      ProgramConfigFolder());
}

}  // namespace jiema
