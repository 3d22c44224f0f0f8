// The icon from the executable's resources (Windows): the "APP_ICON" group that Explorer shows too.
#include <wx/msw/wrapwin.h>

#include "ui/app_icon.h"

namespace jiema::ui {

wxIconBundle AppIcons() {
  const HINSTANCE program = ::GetModuleHandleW(nullptr);
  // wx reports a missing resource with an error box; a program without the icon keeps the default.
  if (::FindResourceW(program, L"APP_ICON", RT_GROUP_ICON) == nullptr) {
    return {};
  }
  return wxIconBundle(wxS("APP_ICON"), program);
}

}  // namespace jiema::ui
