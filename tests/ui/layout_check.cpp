#include "layout_check.h"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/statusbr.h>

#include "ui/layout_rules.h"
#include "ui/layout_table.h"
#include "ui/number_list_view.h"
#include "ui/ui_text.h"
#include "ui_driver.h"

namespace jiema::ui::testing {

wxRect PageRect(const wxWindow& control) {
  wxRect rect = control.GetRect();
  if (const auto* page = dynamic_cast<const wxScrolledWindow*>(control.GetParent())) {
    rect.SetPosition(page->CalcUnscrolledPosition(rect.GetPosition()));
  }
  return rect;
}

wxSize PageArea(const wxWindow& page) {
  wxSize area = page.GetClientSize();
  area.IncTo(page.GetVirtualSize());
  return area;
}

// Shows `control` by scrolling its page there; true when it (or as much of it as the page holds, from
// its top-left corner) is then in view.
::testing::AssertionResult ScrolledIntoView(wxScrolledWindow& page, wxWindow& control) {
  int stepX = 1;
  int stepY = 1;
  page.GetScrollPixelsPerUnit(&stepX, &stepY);
  const wxRect logical = PageRect(control);
  page.Scroll(logical.x / std::max(1, stepX), logical.y / std::max(1, stepY));
  PumpUntil([] { return false; }, std::chrono::milliseconds(10));
  const wxRect view(page.GetClientSize());
  const wxRect shown = control.GetRect();
  const wxRect seen = shown.Intersect(view);
  const bool whole = seen == shown;
  const bool asMuchAsFits = view.Contains(shown.GetTopLeft()) &&
                            seen.width >= std::min(shown.width, view.width - stepX) &&
                            seen.height >= std::min(shown.height, view.height - stepY);
  if (whole || asMuchAsFits) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << control.GetName().utf8_string() << " at " << shown.x << "," << shown.y << " " << shown.width
         << "x" << shown.height << " in a view of " << view.width << "x" << view.height;
}

namespace {

void ExpectControlsFit(MainWindow& window) {
  const auto& controls = MainWindowLayout().window.controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlSpec& a = controls[i];
    if (a.page == kOnWindow) {
      continue;
    }
    wxWindow* wa = window.controls().Find(a.name);
    ASSERT_NE(wa, nullptr) << a.name;
    const bool text = a.kind == ControlKind::kLabel || a.kind == ControlKind::kButton ||
                      a.kind == ControlKind::kCheck || a.kind == ControlKind::kNote;
    if (text) {
      EXPECT_GE(wa->GetSize().x, wa->GetBestSize().x) << a.name;
      EXPECT_GE(wa->GetSize().y, std::min(wa->GetBestSize().y, a.rect.height)) << a.name;
    }
    const wxSize page = PageArea(*wa->GetParent());
    const wxRect placed = PageRect(*wa);
    EXPECT_GE(placed.x, 0) << a.name;
    EXPECT_GE(placed.y, 0) << a.name;
    EXPECT_LT(placed.GetRight(), page.x) << a.name;
    EXPECT_LT(placed.GetBottom(), page.y) << a.name;
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const ControlSpec& b = controls[j];
      if (b.page != a.page) {
        continue;
      }
      const wxWindow* wb = window.controls().Find(b.name);
      ASSERT_NE(wb, nullptr) << b.name;
      EXPECT_FALSE(wa->GetRect().Intersects(wb->GetRect())) << a.name << " and " << b.name;
    }
  }
}

void ExpectListsFit(MainWindow& window) {
  for (NumberListView* list : {window.panelOneList(), window.panelTwoList()}) {
    int columns = 0;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
      columns += list->GetColumnWidth(c);
      const ListColumnSpec& spec = MainWindowLayout().listColumns[static_cast<std::size_t>(c)];
      if (spec.width > 1) {
        const int text =
            std::max(list->GetTextExtent(Utf8(spec.title)).x, list->GetTextExtent(Utf8(spec.sample)).x);
        EXPECT_GT(list->GetColumnWidth(c), text) << spec.title;
      }
    }
    // Room for a vertical scroll bar stays, so rows arriving never bring a horizontal one.
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
    // The client area already excludes a visible scroll bar, so its width is taken off only while
    // none shows: 400 with a bar of 17 leaves room for 383.
    const int room = list->GetClientSize().x - (list->HasScrollbar(wxVERTICAL) ? 0 : scrollBar);
    EXPECT_LE(columns, room) << list->GetName();
    EXPECT_GE(columns, room - 1) << list->GetName() << ": the SMS column takes the rest";
  }
}

void ExpectStatusBarsFit(MainWindow& window) {
  for (const StatusBarSpec& spec : MainWindowLayout().statusBars) {
    auto* bar = window.controls().Get<wxStatusBar>(spec.name);
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(PageRect(*bar).GetRight(), PageArea(*bar->GetParent()).x) << spec.name;
    for (int part = 0; part < bar->GetFieldsCount(); ++part) {
      wxRect field;
      ASSERT_TRUE(bar->GetFieldRect(part, field));
      EXPECT_GE(field.width, bar->GetTextExtent(Utf8(spec.samples[static_cast<std::size_t>(part)])).x + 4)
          << spec.name << " part " << part;
    }
  }
}

}  // namespace

// A failed ASSERT leaves only the helper it stands in, so the remaining passes still run and
// report.
void ExpectLayoutFits(MainWindow& window) {
  ExpectControlsFit(window);
  ExpectListsFit(window);
  ExpectStatusBarsFit(window);
}

}  // namespace jiema::ui::testing
