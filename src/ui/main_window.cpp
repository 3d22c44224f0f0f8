#include "ui/main_window.h"

#include <algorithm>
#include <vector>

#include <wx/panel.h>
#include <wx/utils.h>
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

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
              wxPoint(MainWindowLayout().window.rect.x, MainWindowLayout().window.rect.y), wxDefaultSize) {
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

  // Every page fits its controls to their texts in the font in use; the largest need of any page is
  // the default and the least size of all of them (the designed size at least).
  wxSize pageSize = DesignedPageSize(spec);
  for (std::size_t page = 0; page < pages.size(); ++page) {
    placed_.push_back(PlaceControls(spec.window.controls, static_cast<int>(page), controls_,
                                    DesignedPageSize(spec), wxPoint(0, kTabRowHeight), extra));
    pageSize.IncTo(placed_.back().needed());
  }
  for (std::size_t page = 0; page < pages.size(); ++page) {
    pages[page]->Bind(wxEVT_SIZE, [this, page, panel = pages[page]](wxSizeEvent& event) {
      placed_[page].Stretch(panel->GetClientSize());
      event.Skip();
    });
  }
  const DesignRect& tabRect = spec.tabControl;
  const wxSize tabSize = tabs_->CalcSizeFromPage(pageSize);
  const wxPoint margin(tabRect.x, tabRect.y);
  tabs_->SetSize(margin.x, margin.y, tabSize.x, tabSize.y);
  background->Bind(wxEVT_SIZE, [this, margin](wxSizeEvent& event) {
    const wxSize client = static_cast<wxWindow*>(event.GetEventObject())->GetClientSize();
    tabs_->SetSize(margin.x, margin.y, client.x - margin.x - 2, client.y - margin.y - 2);
    event.Skip();
  });
  SetClientSize(margin.x + tabSize.x + 2, margin.y + tabSize.y + 2);
  wxSize outer = GetSize();
  outer.IncTo(wxSize(spec.window.rect.width, spec.window.rect.height));
  SetMinSize(outer);
  SetSize(outer);

  for (std::size_t i = 0; i < spec.menuItems.size(); ++i) {
    menu_.Append(kFirstMenuId + static_cast<int>(i), Utf8(spec.menuItems[i]));
  }
}

void MainWindow::CodeArrived() {
  if (IsActive()) {
    return;
  }
  // Until the user comes to the window (the toolkit's "info" request would flash once only, and on
  // GTK it leaves a timer behind that outlives the window).
  RequestUserAttention(wxUSER_ATTENTION_ERROR);
  if (codeSound_) {
#ifdef __WXMSW__
    ::MessageBeep(MB_ICONINFORMATION);
#else
    wxBell();
#endif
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
