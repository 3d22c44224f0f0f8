#include "ui/main_window.h"

#include <algorithm>
#include <array>
#include <vector>

#include <wx/panel.h>

#include "ui/app_icon.h"
#include "ui/layout_table.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

// The designed page area: the tab control without its row of tabs.
wxSize DesignedPageSize(const MainWindowSpec& spec) {
  return {spec.tabControl.width + 1, spec.tabControl.height - kTabRowHeight - 4};
}

}  // namespace

MainWindow::MainWindow(const wxString& supportHandle)
    : wxFrame(nullptr, wxID_ANY, Utf8(MainWindowLayout().window.caption) + supportHandle,
              wxPoint(MainWindowLayout().window.rect.x, MainWindowLayout().window.rect.y), wxDefaultSize,
              wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)) {
  const MainWindowSpec& spec = MainWindowLayout();
  SetName(Utf8(spec.window.name));
  SetIcons(AppIcons());
  UseChineseFont(this);
  auto* background = new wxPanel(this);
  tabs_ = new wxNotebook(background, wxID_ANY);
  tabs_->SetName(Utf8(spec.tabControlName));
  const ListAndBarSpecs extra{spec.listColumns, spec.statusBars};

  std::vector<wxPanel*> pages;
  for (std::size_t page = 0; page < spec.pages.size(); ++page) {
    auto* panel = new wxPanel(tabs_);
    CreateControls(panel, spec.window.controls, static_cast<int>(page), extra, controls_);
    tabs_->AddPage(panel, Utf8(spec.pages[page]));
    pages.push_back(panel);
  }
  CreateControls(background, spec.window.controls, kOnWindow, extra, controls_);

  wxSize pageSize(0, 0);
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const wxSize needed = PlaceControls(spec.window.controls, static_cast<int>(page), controls_,
                                        DesignedPageSize(spec), wxPoint(0, kTabRowHeight));
    pageSize.x = std::max(pageSize.x, needed.x);
    pageSize.y = std::max(pageSize.y, needed.y);
  }
  const DesignRect& tabRect = spec.tabControl;
#ifdef __WXMSW__
  // The designed pixel layout: window, tab control and pages as the designer placed them.
  SetSize(spec.window.rect.width, spec.window.rect.height);
  tabs_->SetSize(tabRect.x, tabRect.y, tabRect.width, tabRect.height);
#else
  // The status bars grew with their page: their parts grow in proportion, as the text did.
  for (const StatusBarSpec& bar : spec.statusBars) {
    if (auto* status = controls_.Get<wxStatusBar>(bar.name)) {
      int designed = 0;
      for (int width : bar.widths) {
        designed += width;
      }
      std::array<int, 5> widths{};
      const int available = status->GetSize().x;
      for (std::size_t i = 0; i < widths.size(); ++i) {
        widths[i] = std::max(bar.widths[i], bar.widths[i] * available / std::max(designed, 1));
      }
      status->SetStatusWidths(static_cast<int>(widths.size()), widths.data());
    }
  }
  const wxSize tabSize = tabs_->CalcSizeFromPage(pageSize);
  tabs_->SetSize(tabRect.x, tabRect.y, tabSize.x, tabSize.y);
  SetClientSize(tabRect.x + tabSize.x + 2, tabRect.y + tabSize.y + 2);
#endif

  for (std::size_t i = 0; i < spec.menuItems.size(); ++i) {
    menu_.Append(kFirstMenuId + static_cast<int>(i), Utf8(spec.menuItems[i]));
  }
}

NumberListView* MainWindow::panelOneList() const {
  return controls_.Get<NumberListView>("超级列表框");
}

NumberListView* MainWindow::panelTwoList() const {
  return controls_.Get<NumberListView>("超级列表框1");
}

wxStatusBar* MainWindow::panelOneStatus() const {
  return controls_.Get<wxStatusBar>("状态条4");
}

wxStatusBar* MainWindow::panelTwoStatus() const {
  return controls_.Get<wxStatusBar>("状态条1");
}

}  // namespace jiema::ui
