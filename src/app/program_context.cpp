#include "app/app_context.h"
#include "net/http_limits.h"
#include "platform/http_transport.h"
#include "platform/profile_file.h"

namespace jiema {

// Kept apart from AppContext so that code using a context of its own does not pull in the system's
// request routines.
std::unique_ptr<AppContext> CreateProgramContext() {
  Settings settings = LoadSettings(SettingsFile());
  SetHttpLimits({settings.MaxReplyBytes, HttpLimits{}.totalDeadlineMs});
  // A file that cannot be read adds nothing: only the system's certificates are trusted, and a
  // service signed by a private authority fails the check. The user is told (CaFileProblem).
  // One that others could change is not taken either: it would let them choose whom we trust.
  const std::filesystem::path caFile(
      std::u8string(reinterpret_cast<const char8_t*>(settings.CaFile.data()), settings.CaFile.size()));
  platform::SetAdditionalTrustedCaFile(
      settings.CaFile.empty() || TrustedFileProblem(caFile).empty() ? settings.CaFile : std::string());
  return std::make_unique<AppContext>(std::move(settings), SystemHttpRoutines(), ProgramConfigFolder());
}

}  // namespace jiema
