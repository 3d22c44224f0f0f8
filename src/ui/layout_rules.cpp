#include "ui/layout_rules.h"

#include <algorithm>
#include <numeric>

namespace jiema::ui {
namespace {

// The least room kept between two controls that had to move apart.
constexpr int kMinGap = 3;

// Strict comparisons: rows 0 to 20 and a control starting at 20 only touch, so they share nothing.
bool SharesRows(const DesignRect& a, const DesignRect& b) {
  return a.y < b.y + b.height && b.y < a.y + a.height;
}

// The room the designer left right of an item that spans the area's width.
int RightMargin(const FitItem& item, int designWidth) {
  return std::max(0, designWidth - (item.design.x + item.design.width));
}

}  // namespace

bool Overlaps(const DesignRect& a, const DesignRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && SharesRows(a, b);
}

FitResult FitLayout(std::span<const FitItem> items, int designWidth, int designHeight) {
  FitResult result;
  result.rects.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const FitItem& item = items[i];
    DesignRect& rect = result.rects[i];
    rect = item.design;
    if (item.growWidth) {
      rect.width = std::max(rect.width, item.bestWidth);
    }
    if (!item.keepHeight) {
      rect.height = std::max(rect.height, item.bestHeight);
    }
  }

  // Bands: runs of controls whose designed rows overlap, top to bottom.
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return items[a].design.y < items[b].design.y; });

  int shift = 0;  // how far the band before this one grew downwards
  std::size_t next = 0;
  while (next < order.size()) {
    const int bandTop = items[order[next]].design.y;
    int bandBottom = bandTop;
    std::size_t end = next;
    while (end < order.size() && (end == next || items[order[end]].design.y < bandBottom)) {
      const DesignRect& d = items[order[end]].design;
      bandBottom = std::max(bandBottom, d.y + d.height);
      ++end;
    }
    std::vector<std::size_t> band(order.begin() + static_cast<long>(next),
                                  order.begin() + static_cast<long>(end));
    std::stable_sort(band.begin(), band.end(),
                     [&](std::size_t a, std::size_t b) { return items[a].design.x < items[b].design.x; });

    int newBottom = bandTop + shift;
    for (std::size_t k = 0; k < band.size(); ++k) {
      const std::size_t i = band[k];
      DesignRect& rect = result.rects[i];
      rect.y = items[i].design.y + shift;
      // Move right past every grown control before it on the same rows.
      for (std::size_t j = 0; j < k; ++j) {
        const std::size_t before = band[j];
        if (!SharesRows(items[before].design, items[i].design)) {
          continue;
        }
        DesignRect& placed = result.rects[before];
        const int designGap = items[i].design.x - (items[before].design.x + items[before].design.width);
        if (designGap < 0) {
          // Drawn reaching under this one (a label beside its box): it ends where this one begins
          // when its content fits there, else this one moves past it. Nothing may overlap: Windows
          // paints a label over the box it covers, and the box loses the start of its text.
          const int need = items[before].growWidth ? items[before].bestWidth : placed.width;
          const int room = rect.x - placed.x;
          if (need <= room) {
            placed.width = std::min(placed.width, room);
          } else {
            placed.width = need;
            rect.x = std::max(rect.x, placed.x + placed.width + kMinGap);
          }
          continue;
        }
        // The designed gap, at most a few pixels.
        rect.x = std::max(rect.x,
                          placed.x + placed.width + std::clamp(designGap, std::min(designGap, kMinGap), 8));
      }
      newBottom = std::max(newBottom, rect.y + rect.height);
    }
    shift = std::max(0, newBottom - bandBottom);
    next = end;
  }

  int right = designWidth;
  int bottom = designHeight + shift;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DesignRect& rect = result.rects[i];
    if (!items[i].spanWidth) {
      right = std::max(right, rect.x + rect.width + kMinGap);
    } else if (items[i].growWidth) {
      right = std::max(right, rect.x + items[i].bestWidth + RightMargin(items[i], designWidth));
    }
    bottom = std::max(bottom, rect.y + rect.height);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].spanWidth) {
      const int margin = RightMargin(items[i], designWidth);
      result.rects[i].width = std::max(items[i].design.width, right - margin - result.rects[i].x);
    }
  }
  result.width = right;
  result.height = bottom;
  return result;
}

std::vector<DesignRect> StretchLayout(std::span<const FitItem> items, const FitResult& fit, int width,
                                      int height) {
  // An area smaller than the fitted one adds nothing; the layout never shrinks below its fit.
  const int extraWidth = std::max(0, width - fit.width);
  const int extraHeight = std::max(0, height - fit.height);
  std::vector<DesignRect> rects = fit.rects;
  for (std::size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    if (items[i].spanWidth) {
      rects[i].width += extraWidth;
    }
    if (!items[i].growHeight) {
      continue;
    }
    rects[i].height += extraHeight;
    // Compared in fitted positions, so moves already made cannot change which items count as
    // below.
    const int bottom = fit.rects[i].y + fit.rects[i].height;
    for (std::size_t j = 0; j < rects.size(); ++j) {
      if (j != i && fit.rects[j].y >= bottom) {
        rects[j].y += extraHeight;
      }
    }
  }
  return rects;
}

std::vector<int> FitColumns(std::span<const int> needs, int fillColumn, int available) {
  std::vector<int> widths(needs.begin(), needs.end());
  if (fillColumn >= 0 && fillColumn < static_cast<int>(widths.size())) {
    // The sum includes the fill column's own need: 50, 80 and 40 in 200 leave 30, making a middle
    // fill column 110.
    const int used = std::accumulate(widths.begin(), widths.end(), 0);
    widths[static_cast<std::size_t>(fillColumn)] += std::max(0, available - used);
  }
  return widths;
}

}  // namespace jiema::ui
