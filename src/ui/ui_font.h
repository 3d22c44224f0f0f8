#pragma once

#include <wx/font.h>
#include <wx/window.h>

namespace jiema::ui {

// Gives a top-level window a font that has the Chinese characters of the captions (its children
// inherit it). Where the system font has them already, nothing changes.
void UseChineseFont(wxWindow* window);

// The font that windows made from now on use instead (wxNullFont: the one UseChineseFont picks). The
// layout tests measure the windows with fonts of different widths.
void OverrideUiFont(const wxFont& font);

}  // namespace jiema::ui
