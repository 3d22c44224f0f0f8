#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

// The windows speak Unicode; the core speaks code-page-936 bytes and the tables UTF-8.
namespace jiema::ui {

inline wxString Utf8(std::string_view text) {
  return wxString::FromUTF8(text.data(), text.size());
}

// A code-page-936 text of the core as the windows show it.
wxString FromLocal(std::string_view bytes);

// What a control holds, as the core reads it.
std::string ToLocal(const wxString& text);

}  // namespace jiema::ui
