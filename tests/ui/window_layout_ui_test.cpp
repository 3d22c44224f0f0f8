// The main window's layout in the font in use, with fonts of different widths, at the default size and
// made larger (Linux under a virtual display, the Windows build under wine).
#include <algorithm>

#include <wx/choice.h>
#include <wx/fontenum.h>
#include <wx/notebook.h>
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
    // The default size is the least one, never below the designed size.
    EXPECT_EQ(window->GetMinSize(), window->GetSize());
    EXPECT_GE(window->GetSize().x, designed.width);
    EXPECT_GE(window->GetSize().y, designed.height);
    EXPECT_GT(window->GetSize().x, previousWidth);  // the wider font widened the window
    previousWidth = window->GetSize().x;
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
  EXPECT_EQ(window->GetMinSize(), window->GetSize());
  ExpectLayoutFits(*window);

  // Short names again: the box keeps at least its designed width and the window its size.
  const wxString shortName = Utf8("微信--1.50");
  projects->Set(wxArrayString(1, &shortName));
  window->FitToChoices();
  VisitPages(*window);
  EXPECT_GE(projects->GetSize().x, 176);
  EXPECT_LE(window->GetMinSize().x, window->GetSize().x);
  EXPECT_EQ(window->GetMinSize().x, before.x);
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
