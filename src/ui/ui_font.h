#pragma once

#include <wx/window.h>

namespace jiema::ui {

// Gives a top-level window a font that has the Chinese characters of the captions (its children
// inherit it). Where the system font has them already, nothing changes.
void UseChineseFont(wxWindow* window);

}  // namespace jiema::ui
