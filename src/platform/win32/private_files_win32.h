#pragma once

#include <filesystem>

namespace jiema {

// Creates `file` empty with an access list of its own that gives this user alone access (no entry
// inherited from the folder, which beside the executable may be open to every user of the machine).
// False when it existed already or could not be made.
bool CreateOwnerOnlyFile(const std::filesystem::path& file);

}  // namespace jiema
