/*
 * Both directions pass through UTF-8; ToLocal names its buffer so that the viewed bytes outlive
 * the conversion.
 */
#include "ui/ui_text.h"

#include "text/cp936.h"

namespace jiema::ui {

wxString FromLocal(std::string_view bytes) {
  return Utf8(Cp936ToUtf8(bytes));
}

std::string ToLocal(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return Utf8ToCp936(std::string_view(utf8.data(), utf8.length()));
}

}  // namespace jiema::ui
