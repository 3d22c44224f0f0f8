#include "ui/ui_font.h"

#include <wx/font.h>
#include <wx/fontenum.h>

namespace jiema::ui {
namespace {

wxFont& Override() {
  static wxFont font;
  return font;
}

}  // namespace

void OverrideUiFont(const wxFont& font) {
  Override() = font;
}

void UseChineseFont(wxWindow* window) {
  if (Override().IsOk()) {
    window->SetFont(Override());
    return;
  }
#ifdef __WXMSW__
  // The system's dialog font of a non-Chinese Windows (and of wine) lacks the characters; these faces
  // have them, the first two on every Chinese Windows, the last one on a wine installation.
  for (const char* face : {"Microsoft YaHei", "SimSun", "WenQuanYi Micro Hei"}) {
    if (wxFontEnumerator::IsValidFacename(face)) {
      window->SetFont(wxFont(9, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, face));
      return;
    }
  }
#else
  (void)window;  // fontconfig picks a face with the characters by itself
#endif
}

}  // namespace jiema::ui
