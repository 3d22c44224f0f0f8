// jiema-page-view <page> [max]: shows the main window on page <page> (0 to 3, "历史记录" last) at its
// default size, or maximised with "max", until it is closed. The window is the client's own, drawn
// from the layout tables in the font in use; nothing but an empty journal is connected to it.
#include <filesystem>
#include <memory>
#include <system_error>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/notebook.h>

#include "journal/journal_session.h"
#include "ui/history_page.h"
#include "ui/main_window.h"

namespace {

class PageViewApp : public wxApp {
 public:
  bool OnInit() override {
    const long page = argc > 1 ? std::strtol(argv[1].utf8_str(), nullptr, 10) : 0;
    const bool maximised = argc > 2 && argv[2] == "max";
    auto* window = new jiema::ui::MainWindow("@jiema_support");
    std::error_code ignored;
    folder_ = std::filesystem::temp_directory_path(ignored) / "jiema-page-view";
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_, ignored);
    journal_ = std::make_unique<jiema::journal::JournalSession>(folder_);
    jiema::ui::AddHistoryPage(*window->tabs(), *journal_, [](const wxString&, const wxString&) {});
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

  int OnExit() override {
    journal_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    return wxApp::OnExit();
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<jiema::journal::JournalSession> journal_;
};

}  // namespace

wxIMPLEMENT_APP(PageViewApp);
