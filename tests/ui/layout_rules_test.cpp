// The layout tables and the rules that fit them to a toolkit with larger controls.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/layout_rules.h"
#include "ui/layout_table.h"

namespace jiema::ui {
namespace {

std::vector<FitItem> ItemsOfPage(std::span<const ControlSpec> controls, int page, int grow) {
  std::vector<FitItem> items;
  for (const ControlSpec& spec : controls) {
    if (spec.page != page || spec.kind == ControlKind::kHidden) {
      continue;
    }
    FitItem item;
    item.design = spec.rect;
    item.design.y -= kTabRowHeight;
    if (spec.kind == ControlKind::kCombo) {
      item.design.height = 21;
    }
    // A toolkit whose controls need `grow` more pixels each way than designed.
    item.bestWidth = item.design.width + grow;
    item.bestHeight = item.design.height + grow;
    item.growWidth = spec.kind != ControlKind::kList && spec.kind != ControlKind::kStatusBar;
    item.keepHeight = spec.kind == ControlKind::kList;
    item.spanWidth = spec.kind == ControlKind::kList || spec.kind == ControlKind::kStatusBar;
    items.push_back(item);
  }
  // Controls beside the tabs keep their own row at the top, as the window places them.
  int top = 0;
  for (const FitItem& item : items) {
    top = std::min(top, item.design.y);
  }
  for (FitItem& item : items) {
    item.design.y -= top;
  }
  return items;
}

// Where the end of the designed rectangle `design` reaches under a later one on its rows (its left
// edge), or -1.
int ReachesUnder(const std::vector<FitItem>& items, std::size_t index) {
  int under = -1;
  const DesignRect& a = items[index].design;
  for (const FitItem& other : items) {
    const DesignRect& b = other.design;
    if (b.x > a.x && Overlaps(a, b) && (under < 0 || b.x < under)) {
      under = b.x;
    }
  }
  return under;
}

TEST(LayoutRulesTest, DesignedLayoutStaysWhenEverythingFitsButForOverlaps) {
  // Contents a little smaller than designed: every control keeps its place and width, but a label the
  // designer drew reaching under its box ends where the box begins.
  for (int page : {0, 1, 2}) {
    const auto items = ItemsOfPage(MainWindowLayout().window.controls, page, -10);
    const FitResult fit = FitLayout(items, 728, 357);
    ASSERT_EQ(fit.rects.size(), items.size());
    int trimmed = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(fit.rects[i].x, items[i].design.x) << page << " " << i;
      EXPECT_EQ(fit.rects[i].y, items[i].design.y) << page << " " << i;
      const int under = ReachesUnder(items, i);
      EXPECT_EQ(fit.rects[i].width, under < 0 ? items[i].design.width : under - items[i].design.x)
          << page << " " << i;
      trimmed += under < 0 ? 0 : 1;
    }
    EXPECT_EQ(trimmed > 0, page != 2) << page;  // the labels beside the panels' combo boxes
  }
}

// A label whose text needs more than the room left of its box pushes the box right instead.
TEST(LayoutRulesTest, ALabelTooWideForItsRoomPushesTheBoxItReachesUnder) {
  std::vector<FitItem> items(2);
  items[0].design = {8, 0, 63, 24};  // the label
  items[0].growWidth = true;
  items[1].design = {63, 2, 176, 21};  // its combo box
  items[1].growWidth = true;
  items[1].bestWidth = 100;
  struct Case {
    int labelNeeds;
    DesignRect label, box;
  };
  const Case cases[] = {
      {40, {8, 0, 55, 24}, {63, 2, 176, 21}},  // fits left of the box: trimmed to the box's edge
      {55, {8, 0, 55, 24}, {63, 2, 176, 21}},
      {60, {8, 0, 60, 24}, {71, 2, 176, 21}},  // does not: the box moves past it
      {90, {8, 0, 90, 24}, {101, 2, 176, 21}},
  };
  for (const Case& c : cases) {
    items[0].bestWidth = c.labelNeeds;
    const FitResult fit = FitLayout(items, 728, 30);
    for (const auto& [got, want] : {std::pair{fit.rects[0], c.label}, {fit.rects[1], c.box}}) {
      EXPECT_EQ(got.x, want.x) << c.labelNeeds;
      EXPECT_EQ(got.width, want.width) << c.labelNeeds;
    }
    EXPECT_FALSE(Overlaps(fit.rects[0], fit.rects[1])) << c.labelNeeds;
  }
}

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
    for (int grow : {0, 4, 12, 30}) {
      const auto items = ItemsOfPage(c.controls, c.page, grow);
      const FitResult fit = FitLayout(items, 728, 357);
      for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_GE(fit.rects[i].width, items[i].growWidth ? items[i].bestWidth : items[i].design.width);
        EXPECT_LE(fit.rects[i].x + fit.rects[i].width, fit.width);
        EXPECT_LE(fit.rects[i].y + fit.rects[i].height, fit.height);
        for (std::size_t j = i + 1; j < items.size(); ++j) {
          EXPECT_FALSE(Overlaps(fit.rects[i], fit.rects[j]))
              << "page " << c.page << " grow " << grow << ": " << i << " and " << j;
          // Left-to-right and top-to-bottom order is kept.
          if (items[i].design.y + items[i].design.height <= items[j].design.y) {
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
