#pragma once

#include <wx/iconbndl.h>

namespace jiema::ui {

// The program's icon in the sizes it carries, for the title bars and the task switcher. Empty when the
// running program carries none (the Windows test programs have no icon resource).
wxIconBundle AppIcons();

}  // namespace jiema::ui
