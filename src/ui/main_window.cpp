#include "ui/main_window.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <wx/display.h>
#include <wx/panel.h>

#include "ui/app_icon.h"
#include "ui/layout_table.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

// The designed page area: the tab control without its row of tabs.
wxSize DesignedPageSize(const MainWindowSpec& spec) {
  // With the table's 727 by 385 this gives 728 wide and 381 less the tab row high, which is where
  // the status bars end (0 + 728, and 354 + 27 = 381).
  return {spec.tabControl.width + 1, spec.tabControl.height - kTabRowHeight - 4};
}

// How far a page scrolls at each step of its scroll bars.
constexpr int kScrollStep = 8;

// A page that puts its controls back in place once a scroll is done: Windows' native status bar keeps
// its own place when the page scrolls its children (the others are where they belong by then).
class ScrolledPage : public wxScrolledWindow {
 public:
  ScrolledPage(wxWindow* parent, std::function<void()> scrolled)
      : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL),
        scrolled_(std::move(scrolled)) {
    SetScrollRate(kScrollStep, kScrollStep);
  }

  void ScrollWindow(int dx, int dy, const wxRect* rect) override {
    wxScrolledWindow::ScrollWindow(dx, dy, rect);
    if (!pending_) {
      pending_ = true;
      CallAfter([this] {
        pending_ = false;
        scrolled_();
      });
    }
  }

 private:
  std::function<void()> scrolled_;
  bool pending_ = false;
};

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

  for (std::size_t page = 0; page < spec.pages.size(); ++page) {
    auto* panel = new ScrolledPage(tabs_, [this, page] { PlaceAtScroll(page); });
    CreateControls(panel, spec.window.controls, static_cast<int>(page), extra, controls_);
    tabs_->AddPage(panel, Utf8(spec.pages[page]));
    pages_.push_back(panel);
  }
  CreateControls(background, spec.window.controls, kOnWindow, extra, controls_);

  // Every page fits its controls to their texts in the font in use; the largest need of any page is
  // the default size (the designed size at least). A smaller window scrolls its pages.
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    placed_.push_back(PlaceControls(spec.window.controls, static_cast<int>(page), controls_,
                                    DesignedPageSize(spec), wxPoint(0, kTabRowHeight), extra));
  }
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    pages_[page]->Bind(wxEVT_SIZE, [this, page](wxSizeEvent& event) {
      PlacePage(page);
      event.Skip();
    });
  }
  const wxSize pageSize = PagesNeed();
  const DesignRect& tabRect = spec.tabControl;
  const wxSize tabSize = tabs_->CalcSizeFromPage(pageSize);
  const wxPoint margin(tabRect.x, tabRect.y);
  tabs_->SetSize(margin.x, margin.y, tabSize.x, tabSize.y);
  background->Bind(wxEVT_SIZE, [this, margin](wxSizeEvent& event) {
    const wxSize client = static_cast<wxWindow*>(event.GetEventObject())->GetClientSize();
    tabs_->SetSize(margin.x, margin.y, std::max(0, client.x - margin.x - 2),
                   std::max(0, client.y - margin.y - 2));
    event.Skip();
  });
  SetClientSize(margin.x + tabSize.x + 2, margin.y + tabSize.y + 2);
  aroundPages_ = GetSize() - pageSize;
  SetMinSize(FromDIP(wxSize(kLeastWidth, kLeastHeight)));
  SetSize(OnTheScreen(FittedSize(pageSize)));
  KeepOnTheScreen();

  for (std::size_t i = 0; i < spec.menuItems.size(); ++i) {
    menu_.Append(kFirstMenuId + static_cast<int>(i), Utf8(spec.menuItems[i]));
  }
}

wxSize MainWindow::PagesNeed() const {
  wxSize pageSize = DesignedPageSize(MainWindowLayout());
  for (const PlacedControls& page : placed_) {
    // Width and height grow separately: pages needing 800 by 350 and 730 by 400 give at least 800
    // by 400.
    pageSize.IncTo(page.needed());
  }
  return pageSize;
}

wxSize MainWindow::FittedSize(wxSize pageSize) const {
  const DesignRect& designed = MainWindowLayout().window.rect;
  wxSize outer = pageSize + aroundPages_;
  outer.IncTo(wxSize(designed.width, designed.height));
  return outer;
}

void MainWindow::FitToChoices() {
  // A name longer than this is cut rather than pushing the window off the screen.
  const int maxChoiceWidth = wxGetClientDisplayRect().width / 2;
  bool changed = false;
  for (PlacedControls& page : placed_) {
    changed = page.RefitChoices(maxChoiceWidth) || changed;
  }
  if (!changed) {
    return;
  }
  wxSize size = GetSize();
  size.IncTo(OnTheScreen(FittedSize(PagesNeed())));
  if (size != GetSize()) {
    SetSize(size);  // the pages are placed anew when their size changes
    KeepOnTheScreen();
  }
  for (std::size_t page = 0; page < placed_.size(); ++page) {
    PlacePage(page);
  }
}

wxRect MainWindow::ScreenArea() const {
  const int display = wxDisplay::GetFromWindow(this);
  return wxDisplay(display == wxNOT_FOUND ? 0U : static_cast<unsigned>(display)).GetClientArea();
}

wxSize MainWindow::OnTheScreen(wxSize size) const {
  size.DecTo(ScreenArea().GetSize());
  return size;
}

void MainWindow::KeepOnTheScreen() {
  const wxRect area = ScreenArea();
  const wxRect rect = GetRect();
  const wxPoint inside(std::max(area.x, std::min(rect.x, area.GetRight() + 1 - rect.width)),
                       std::max(area.y, std::min(rect.y, area.GetBottom() + 1 - rect.height)));
  if (inside != rect.GetPosition()) {
    Move(inside);
  }
}

void MainWindow::PlacePage(std::size_t page) {
  wxScrolledWindow* panel = pages_[page];
  const wxSize need = placed_[page].needed();
  panel->SetVirtualSize(need);  // scroll bars where the page is smaller than its controls need
  PlaceAtScroll(page);
}

void MainWindow::PlaceAtScroll(std::size_t page) {
  if (page >= placed_.size()) {
    return;  // still being made
  }
  wxScrolledWindow* panel = pages_[page];
  wxSize area = panel->GetClientSize();
  area.IncTo(placed_[page].needed());
  placed_[page].Stretch(area, panel->CalcScrolledPosition(wxPoint(0, 0)));
}

void MainWindow::CodeArrived() {
  const bool active = isActive_ ? isActive_(*this) : IsActive();
  if (!active && askAttention_) {
    askAttention_(*this, codeSound_);
  }
}

NumberListView* MainWindow::panelOneList() const {
  return controls_.Get<NumberListView>("超级列表框");
}

NumberListView* MainWindow::panelTwoList() const {
  return controls_.Get<NumberListView>("超级列表框1");
}

// The digits in the bar names do not follow the panels: 状态条4 belongs to panel one, 状态条1 to panel
// two.
wxStatusBar* MainWindow::panelOneStatus() const {
  return controls_.Get<wxStatusBar>("状态条4");
}

wxStatusBar* MainWindow::panelTwoStatus() const {
  return controls_.Get<wxStatusBar>("状态条1");
}

}  // namespace jiema::ui
