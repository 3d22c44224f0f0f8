#pragma once

#include <span>
#include <vector>

#include "ui/layout_table.h"

// The rules that turn a designed pixel layout into one that fits a toolkit whose controls need more
// room than the designer gave them (GTK's controls are taller and its fonts wider). The arrangement
// stays: controls keep their rows and their order within a row; rows and controls only move down or
// right as far as the grown controls before them need, so that no text is clipped and nothing overlaps.
namespace jiema::ui {

struct FitItem {
  DesignRect design;  // the designed rectangle in the area
  int bestWidth = 0;  // what the toolkit needs to show the whole content
  int bestHeight = 0;
  bool growWidth = false;   // text that must show whole (labels, buttons, check boxes)
  bool keepHeight = false;  // scrolling content (lists): the designed height is enough
  bool spanWidth = false;   // follows the area's width, keeping its right margin (with growWidth: at
                            // least bestWidth wide, widening the area when it must)
  bool growHeight = false;  // takes the height the area gains beyond its fitted size (lists)
};

struct FitResult {
  std::vector<DesignRect> rects;  // in the order of the items
  int width = 0;                  // the area needed
  int height = 0;
};

// Fits `items` into an area designed as `designWidth` × `designHeight`. When every best size is within
// its designed size, the designed rectangles come back unchanged but for the overlaps: a control drawn
// reaching under the next one on its row ends where that one begins (when its content fits there).
FitResult FitLayout(std::span<const FitItem> items, int designWidth, int designHeight);

// The fitted layout in an area of `width` × `height`, at least the fitted size (a window the user made
// larger): the spanning items widen with the area, the items that grow in height take the extra
// height, and every item below such an item moves down by as much. At most one growing item may lie
// above any other item.
std::vector<DesignRect> StretchLayout(std::span<const FitItem> items, const FitResult& fit, int width,
                                      int height);

// The widths of a list's columns in `available` pixels: each column gets its need, the column
// `fillColumn` (if any, else -1) also what the others leave.
std::vector<int> FitColumns(std::span<const int> needs, int fillColumn, int available);

// True when two rectangles share any pixel.
bool Overlaps(const DesignRect& a, const DesignRect& b);

}  // namespace jiema::ui
