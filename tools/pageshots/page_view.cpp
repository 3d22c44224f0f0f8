// jiema-page-view <page> [max]: shows the main window on page <page> (0, 1, 2) at its default size, or
// maximised with "max", until it is closed. The window is the client's own, drawn from the layout
// tables in the font in use; nothing is connected to it.
#include <wx/app.h>
#include <wx/display.h>
#include <wx/notebook.h>

#include "ui/main_window.h"

namespace {

class PageViewApp : public wxApp {
 public:
  bool OnInit() override {
    const long page = argc > 1 ? std::strtol(argv[1].utf8_str(), nullptr, 10) : 0;
    const bool maximised = argc > 2 && argv[2] == "max";
    auto* window = new jiema::ui::MainWindow("@jiema_support");
    if (page >= 0 && static_cast<std::size_t>(page) < window->tabs()->GetPageCount()) {
      window->tabs()->ChangeSelection(static_cast<std::size_t>(page));
    }
    window->Show();
    if (maximised) {
      // Without a window manager (a virtual display) maximising does nothing: take the screen's area.
      window->SetSize(wxDisplay(window).GetClientArea());
      window->Maximize();
    }
    return true;
  }
};

}  // namespace

wxIMPLEMENT_APP(PageViewApp);
