// The main window's layout in the font in use, with fonts of different widths, at the default size and
// made larger (Linux under a virtual display, the Windows build under wine).
#include <algorithm>

#include <wx/choice.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "layout_check.h"
#include "ui/layout_table.h"
#include "ui/main_window.h"
#include "ui/ui_font.h"
#include "ui_driver.h"

namespace jiema::ui::testing {
namespace {

void Settle() {
  PumpUntil([] { return false; }, std::chrono::milliseconds(150));
}

// Shows every page once, so that each has been laid out at the window's size.
void VisitPages(MainWindow& window) {
  for (std::size_t page = window.tabs()->GetPageCount(); page-- > 0;) {
    window.tabs()->ChangeSelection(page);
    Settle();
  }
}

wxRect ScreenRect(const wxWindow& window) {
  const int display = wxDisplay::GetFromWindow(&window);
  return wxDisplay(display == wxNOT_FOUND ? 0U : static_cast<unsigned>(display)).GetClientArea();
}

wxSize ScreenArea(const wxWindow& window) {
  return ScreenRect(window).GetSize();
}

wxRect ScreenRectOf(const wxWindow& window) {
  return {window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize()};
}

// At the fitted size every page shows all of its controls: no page scrolls, each status bar ends at
// the bottom edge of its page, and the page lies whole within the tab control and the window.
void ExpectNothingScrolledOrCut(MainWindow& window) {
  const wxRect frame = ScreenRectOf(window);
  for (std::size_t index = 0; index < 3; ++index) {
    window.tabs()->ChangeSelection(index);
    Settle();
    wxWindow* page = window.tabs()->GetPage(index);
    SCOPED_TRACE(window.tabs()->GetPageText(index).utf8_string());
    EXPECT_EQ(page->GetClientSize(), page->GetSize()) << "a scroll bar takes room";
    EXPECT_EQ(PageArea(*page), page->GetClientSize());
    const wxRect shown = ScreenRectOf(*page);
    EXPECT_TRUE(window.tabs()->GetScreenRect().Contains(shown));
    EXPECT_TRUE(frame.Contains(shown));
  }
  for (const char* name : {"状态条4", "状态条1"}) {
    auto* bar = window.controls().Get<wxStatusBar>(name);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRect().GetBottom(), bar->GetParent()->GetClientSize().y - 1) << name;
  }
}

// The font of the windows, and one half as wide again, of a face with the Chinese characters.
std::vector<wxFont> FontsOfDifferentWidths() {
  wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (wxFontEnumerator::IsValidFacename("WenQuanYi Micro Hei")) {
    base.SetFaceName("WenQuanYi Micro Hei");
  }
  return {wxNullFont, base.Scaled(1.5f)};
}

TEST(WindowLayoutTest, TextFitsAtTheDefaultSizeWithFontsOfDifferentWidths) {
  const DesignRect& designed = MainWindowLayout().window.rect;
  int previousWidth = 0;
  for (const wxFont& font : FontsOfDifferentWidths()) {
    OverrideUiFont(font);
    auto* window = new MainWindow("@support");
    OverrideUiFont(wxNullFont);
    window->Show();
    VisitPages(*window);
    SCOPED_TRACE(font.IsOk() ? font.GetNativeFontInfoUserDesc().utf8_string()
                             : std::string("the usual font"));
    // The default size is the one that shows everything (never below the designed size), as far as
    // the screen holds it; a window that the screen cuts scrolls its pages.
    const wxSize fitted = window->FittedSize();
    EXPECT_GE(fitted.x, designed.width);
    EXPECT_GE(fitted.y, designed.height);
    EXPECT_GT(fitted.x, previousWidth);  // the wider font widened the window
    previousWidth = fitted.x;
    const wxSize screen = ScreenArea(*window);
    EXPECT_EQ(window->GetSize(), wxSize(std::min(fitted.x, screen.x), std::min(fitted.y, screen.y)));
    EXPECT_TRUE(ScreenRect(*window).Contains(window->GetRect()));
    EXPECT_LT(window->GetMinSize().x, designed.width);
    EXPECT_LT(window->GetMinSize().y, designed.height);
    if (fitted.x <= screen.x && fitted.y <= screen.y) {
      ExpectNothingScrolledOrCut(*window);
    }
    ExpectLayoutFits(*window);
    window->Destroy();
    Settle();
  }
}

TEST(WindowLayoutTest, ListsAndStatusBarsGrowWithTheWindow) {
  auto* window = new MainWindow("@support");
  window->Show();
  VisitPages(*window);
  NumberListView* list = window->panelOneList();
  auto* bar = window->controls().Get<wxStatusBar>("状态条4");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(bar, nullptr);
  const int phoneBefore = list->GetColumnWidth(2);
  const wxSize listBefore = list->GetSize();
  const int smsBefore = list->GetColumnWidth(5);
  const int barBefore = bar->GetSize().x;

  window->SetSize(window->GetSize() + wxSize(300, 200));
  VisitPages(*window);
  EXPECT_EQ(list->GetSize().x, listBefore.x + 300);
  EXPECT_EQ(list->GetSize().y, listBefore.y + 200);
  EXPECT_EQ(list->GetColumnWidth(5), smsBefore + 300);  // the SMS column takes the extra width
  EXPECT_EQ(list->GetColumnWidth(2), phoneBefore);      // the others keep theirs
  EXPECT_EQ(bar->GetSize().x, barBefore + 300);
  EXPECT_EQ(bar->GetRect().GetBottom(), bar->GetParent()->GetClientSize().y - 1);  // still at the bottom
  ExpectLayoutFits(*window);

  window->Maximize();  // does nothing without a window manager; must keep the layout where it works
  VisitPages(*window);
  ExpectLayoutFits(*window);
  window->Destroy();
  Settle();
}

// A search loads the project names after the window was built: a long one widens its box and, when
// the row has no room left, the window; nothing is cut and nothing overlaps.
TEST(WindowLayoutTest, ChoiceBoxesWidenForALongItemLoadedLater) {
  auto* window = new MainWindow("@support");
  window->Show();
  VisitPages(*window);
  const wxSize before = window->GetSize();
  const wxSize fittedBefore = window->FittedSize();
  auto* projects = window->controls().Get<wxChoice>("组合框项目选择");
  ASSERT_NE(projects, nullptr);
  const wxString longName =
      Utf8("一个名字很长很长很长很长很长很长很长很长很长很长很长很长很长的项目（国际版）--12.50");
  projects->Set(wxArrayString(1, &longName));
  projects->SetSelection(0);
  window->FitToChoices();
  VisitPages(*window);
  EXPECT_GT(projects->GetBestSize().x, projects->GetTextExtent(longName).x);
  // Whole, up to half the screen: a longer name is cut rather than pushing the window off the screen.
  EXPECT_GE(projects->GetSize().x, std::min(projects->GetBestSize().x, wxGetClientDisplayRect().width / 2));
  EXPECT_GT(window->GetSize().x, before.x);
  EXPECT_EQ(window->GetSize().x, std::min(window->FittedSize().x, ScreenArea(*window).x));
  ExpectLayoutFits(*window);

  // Short names again: the box keeps at least its designed width and the window its size.
  const wxString shortName = Utf8("微信--1.50");
  projects->Set(wxArrayString(1, &shortName));
  projects->SetSelection(0);
  window->FitToChoices();
  VisitPages(*window);
  // The box holds the name as given and shows it whole beside its drop-down arrow, its left edge
  // clear of the label before it (ExpectLayoutFits: nothing overlaps).
  EXPECT_EQ(projects->GetString(0), shortName);
  EXPECT_EQ(projects->GetStringSelection(), shortName);
  EXPECT_GT(projects->GetSize().x,
            projects->GetTextExtent(shortName).x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, projects));
  EXPECT_GE(projects->GetSize().x, 176);
  EXPECT_EQ(window->FittedSize().x, fittedBefore.x);
  EXPECT_GE(window->GetSize().x, before.x);
  ExpectLayoutFits(*window);
  window->Destroy();
  Settle();
}

// A window made as small as a small screen needs keeps every control: each page scrolls, and every
// control can be scrolled into view.
TEST(WindowLayoutTest, ASmallWindowScrollsEveryControlIntoView) {
  auto* window = new MainWindow("@support");
  window->Show();
  VisitPages(*window);
  // As small as the window may be made, or a window at a small screen's corner when that is smaller.
  const wxSize small(std::max(420, window->GetMinSize().x), std::max(300, window->GetMinSize().y));
  window->SetSize(small);
  VisitPages(*window);
  EXPECT_EQ(window->GetSize(), small);
  ExpectLayoutFits(*window);
  for (std::size_t index = 0; index < 3; ++index) {
    window->tabs()->ChangeSelection(index);
    Settle();
    auto* page = dynamic_cast<wxScrolledWindow*>(window->tabs()->GetPage(index));
    ASSERT_NE(page, nullptr);
    SCOPED_TRACE(window->tabs()->GetPageText(index).utf8_string());
    EXPECT_GT(PageArea(*page).x, page->GetClientSize().x);
    for (wxWindow* control : page->GetChildren()) {
      if (!control->IsShown()) {
        continue;
      }
      EXPECT_TRUE(ScrolledIntoView(*page, *control));
    }
  }
  // Back at the fitted size the pages scroll no more and the controls are where they belong.
  window->SetSize(window->FittedSize());
  VisitPages(*window);
  ExpectNothingScrolledOrCut(*window);
  ExpectLayoutFits(*window);
  window->Destroy();
  Settle();
}

TEST(WindowLayoutTest, PanelOneNeverFocusesTheUnusedBox) {
  auto* window = new MainWindow("@support");
  window->Show();
  auto* spare = window->controls().Get<wxTextCtrl>("编辑框数量");
  ASSERT_NE(spare, nullptr);
  EXPECT_TRUE(spare->IsShown());
  EXPECT_FALSE(spare->AcceptsFocus());
  EXPECT_FALSE(spare->AcceptsFocusFromKeyboard());
  window->tabs()->ChangeSelection(1);
  Settle();
  window->tabs()->ChangeSelection(0);
  Settle();
  EXPECT_NE(wxWindow::FindFocus(), spare);
  window->Destroy();
  Settle();
}

}  // namespace
}  // namespace jiema::ui::testing
