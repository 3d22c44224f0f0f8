// The icon from PNG renderings embedded at build time (GTK): the program needs no installed theme.
#include <cstdint>
#include <span>

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "ui/app_icon.h"

namespace jiema::ui {

// Generated from packaging/icons/jiema.svg (src/ui/CMakeLists.txt).
std::span<const std::uint8_t> AppIconPng16();
std::span<const std::uint8_t> AppIconPng32();
std::span<const std::uint8_t> AppIconPng48();
std::span<const std::uint8_t> AppIconPng128();

wxIconBundle AppIcons() {
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
    wxImage::AddHandler(new wxPNGHandler);
  }
  wxIconBundle icons;
  for (const auto png : {AppIconPng16(), AppIconPng32(), AppIconPng48(), AppIconPng128()}) {
    wxMemoryInputStream stream(png.data(), png.size());
    const wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (image.IsOk()) {
      wxIcon icon;
      icon.CopyFromBitmap(wxBitmap(image));
      icons.AddIcon(icon);
    }
  }
  return icons;
}

}  // namespace jiema::ui
