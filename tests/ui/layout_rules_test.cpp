// The layout tables and the rules that fit them to a toolkit with larger controls.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/layout_rules.h"
#include "ui/layout_table.h"

namespace jiema::ui {
namespace {

// Turns one page of a layout table into the input of FitLayout(). Items keep the table's order, so
// index i of the result can be compared with item i. Hidden controls are left out, because they
// take no room and must not push others aside.
std::vector<FitItem> ItemsOfPage(std::span<const ControlSpec> controls, int page, int grow) {
  std::vector<FitItem> items;
  for (const ControlSpec& spec : controls) {
    if (spec.page != page || spec.kind == ControlKind::kHidden) {
      continue;
    }
    FitItem item;
    item.design = spec.rect;
    // Moves the origin from the top of the window to just below the tab row. A control designed
    // higher than that lands at 0, never at a negative y.
    item.design.y = std::max(0, item.design.y - kTabRowHeight);
    // A combo box counts as 21 high whatever height the table gives it, and the best height below
    // builds on that: with a grow of 12 it becomes 33.
    if (spec.kind == ControlKind::kCombo) {
      item.design.height = 21;
    }
    // A toolkit whose controls need `grow` more pixels each way than designed.
    item.bestWidth = item.design.width + grow;
    item.bestHeight = item.design.height + grow;
    // Lists and status bars ask for no width of their own here; they span the area instead. A list
    // also keeps its designed height, since it can scroll.
    item.growWidth = spec.kind != ControlKind::kList && spec.kind != ControlKind::kStatusBar;
    item.keepHeight = spec.kind == ControlKind::kList;
    item.spanWidth = spec.kind == ControlKind::kList || spec.kind == ControlKind::kStatusBar;
    items.push_back(item);
  }
  return items;
}

// With a grow of 0 each item's best size equals its designed size, so the fit has no reason to
// move or widen anything. Heights are not compared.
TEST(LayoutRulesTest, DesignedLayoutStaysWhenEverythingFits) {
  const auto items = ItemsOfPage(MainWindowLayout().window.controls, 0, 0);
  const FitResult fit = FitLayout(items, 728, 357);
  ASSERT_EQ(fit.rects.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(fit.rects[i].x, items[i].design.x) << i;
    EXPECT_EQ(fit.rects[i].y, items[i].design.y) << i;
    EXPECT_EQ(fit.rects[i].width, items[i].design.width) << i;
  }
}

// Runs five tables through three amounts of growth. The 728 by 357 passed in is the least area:
// the fit may return a larger one, so the bounds are checked against fit.width and fit.height.
TEST(LayoutRulesTest, GrownControlsNeverOverlapAndKeepTheirOrder) {
  struct Case {
    std::span<const ControlSpec> controls;
    int page;
  };
  const Case cases[] = {
      {MainWindowLayout().window.controls, 0},      {MainWindowLayout().window.controls, 1},
      {MainWindowLayout().window.controls, 2},      {LoginWindowLayout().controls, kOnWindow},
      {RegisterWindowLayout().controls, kOnWindow},
  };
  for (const Case& c : cases) {
    for (int grow : {4, 12, 30}) {
      const auto items = ItemsOfPage(c.controls, c.page, grow);
      const FitResult fit = FitLayout(items, 728, 357);
      for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_GE(fit.rects[i].width, items[i].growWidth ? items[i].bestWidth : items[i].design.width);
        EXPECT_LE(fit.rects[i].x + fit.rects[i].width, fit.width);
        EXPECT_LE(fit.rects[i].y + fit.rects[i].height, fit.height);
        for (std::size_t j = i + 1; j < items.size(); ++j) {
          // Pairs that already overlap in the design are exempt; only what was designed apart must
          // stay apart after growing.
          const bool designedApart = !Overlaps(items[i].design, items[j].design);
          if (designedApart) {
            EXPECT_FALSE(Overlaps(fit.rects[i], fit.rects[j]))
                << "page " << c.page << " grow " << grow << ": " << i << " and " << j;
          }
          // Left-to-right and top-to-bottom order is kept.
          if (items[i].design.y + items[i].design.height <= items[j].design.y) {
            // Compares top edges only, and equal ones pass: two rows may end up level, but the
            // lower one may not move above the upper one.
            EXPECT_LE(fit.rects[i].y, fit.rects[j].y);
          }
        }
      }
    }
  }
}

// A list and the status bar below it span the area; a grown status bar widens the area itself.
TEST(LayoutRulesTest, SpanningItemsGetTheirLeastWidthAndStretchWithTheArea) {
  // The list leaves 3 pixels at the left and 728 - 723 = 5 at the right, and its bottom edge (230)
  // touches the top of the bar. The bar asks for 800, which widens the whole area to 800 and the
  // list to 800 - 3 - 5 = 792. The height stays 230 + 27 = 257.
  std::vector<FitItem> items(3);
  items[0].design = {10, 0, 50, 20};    // a label
  items[1].design = {3, 30, 720, 200};  // the list
  items[1].spanWidth = items[1].growHeight = items[1].keepHeight = true;
  items[2].design = {0, 230, 728, 27};  // the status bar
  items[2].spanWidth = items[2].growWidth = true;
  items[2].bestWidth = 800;
  const FitResult fit = FitLayout(items, 728, 257);
  EXPECT_EQ(fit.rects[2].width, 800);
  EXPECT_EQ(fit.width, 800);
  EXPECT_EQ(fit.rects[1].width, 792);  // the list keeps its designed margins: 3 left, 5 right
  EXPECT_EQ(fit.height, 257);

  struct Case {
    int width, height;
    DesignRect label, list, bar;
  };
  const Case cases[] = {
      {800, 257, {10, 0, 50, 20}, {3, 30, 792, 200}, {0, 230, 800, 27}},  // the fitted size
      {700, 200, {10, 0, 50, 20}, {3, 30, 792, 200}, {0, 230, 800, 27}},  // never smaller
      {1000, 557, {10, 0, 50, 20}, {3, 30, 992, 500}, {0, 530, 1000, 27}},
  };
  for (const Case& c : cases) {
    // Stretching starts from the fitted result, not from the design. For 1000 by 557 there are 200
    // pixels more in width and 300 in height: the list grows to 992 by 500, the bar moves down
    // from 230 to 530, and the label stays put. A window smaller than the fit gets the fitted
    // rectangles unchanged.
    const std::vector<DesignRect> rects = StretchLayout(items, fit, c.width, c.height);
    for (const auto& [got, want] : {std::pair{rects[0], c.label}, {rects[1], c.list}, {rects[2], c.bar}}) {
      EXPECT_EQ(got.x, want.x) << c.width;
      EXPECT_EQ(got.y, want.y) << c.width;
      EXPECT_EQ(got.width, want.width) << c.width;
      EXPECT_EQ(got.height, want.height) << c.width;
    }
  }
}

// The fill column gets the available width less the needs of the others, but not less than its own
// need. For column 3 and 400 that is 400 - 250 = 150; for 200 the difference would be negative, so
// it keeps 60. At 310, column 1 gets exactly its 90. A fill of -1 means no column stretches and
// the rest stays unused.
TEST(LayoutRulesTest, FillColumnTakesWhatTheOthersLeave) {
  const int needs[] = {40, 90, 120, 60};
  struct Case {
    int fill, available;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {3, 400, {40, 90, 120, 150}}, {3, 200, {40, 90, 120, 60}},  // too narrow: every column keeps its need
      {1, 310, {40, 90, 120, 60}},  {1, 400, {40, 180, 120, 60}}, {-1, 400, {40, 90, 120, 60}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitColumns(needs, c.fill, c.available), c.widths) << c.fill << " " << c.available;
  }
}

// Names need to be unique within one window only, so each window starts with an empty set. The
// window tests find controls by name, and a duplicate would make that lookup ambiguous.
TEST(LayoutRulesTest, TablesNameEveryControlOnce) {
  const std::span<const ControlSpec> windows[] = {
      MainWindowLayout().window.controls, LoginWindowLayout().controls, RegisterWindowLayout().controls};
  for (const auto& controls : windows) {
    std::set<std::string> names;
    for (const ControlSpec& spec : controls) {
      EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
    }
  }
  EXPECT_EQ(MainWindowLayout().listColumns.size(), 7u);
  int total = 0;
  for (const ListColumnSpec& column : MainWindowLayout().listColumns) {
    total += column.width;
  }
  // The seven designed widths add up to 717.
  EXPECT_EQ(total, 38 + 85 + 115 + 80 + 70 + 328 + 1);
}

}  // namespace
}  // namespace jiema::ui
