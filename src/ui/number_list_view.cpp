/*
 * Draws a number list as a virtual report list: the control stores no texts and asks OnGetItemText
 * for them, which answers from rows_. ShowRows compares a snapshot with cells_, the model's texts
 * behind rows_, converts what differs and repaints no more than needed, so rows_ and cells_ must
 * keep the same row count. Column needs are measured once in the constructor, and every size event
 * shares out the current width from them.
 */
#include "ui/number_list_view.h"

#include <algorithm>
#include <numeric>

#include <wx/settings.h>

#include "ui/layout_rules.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

// What a column needs in `list`'s font: its title and sample whole, with the margins of header and
// cells; never less than designed. A column designed 1 px wide stays hidden.
int ColumnNeed(const wxWindow& list, const ListColumnSpec& column) {
  if (column.width <= 1) {
    return column.width;
  }
  const int text =
      std::max(list.GetTextExtent(Utf8(column.title)).x, list.GetTextExtent(Utf8(column.sample)).x);
  // Two character widths and 8 px are added for margins: an 80 px column whose longest text takes
  // 60 px, at 7 px a character, needs 60 + 14 + 8 = 82.
  return std::max(column.width, text + 2 * list.GetCharWidth() + 8);
}

}  // namespace

NumberListView::NumberListView(wxWindow* parent, std::span<const ListColumnSpec> columns)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL) {
  long index = 0;
  for (const ListColumnSpec& column : columns) {
    const wxListColumnFormat format = column.align < 0   ? wxLIST_FORMAT_LEFT
                                      : column.align > 0 ? wxLIST_FORMAT_RIGHT
                                                         : wxLIST_FORMAT_CENTRE;
    columnNeeds_.push_back(ColumnNeed(*this, column));
    if (column.fill) {
      fillColumn_ = static_cast<int>(index);
    }
    InsertColumn(index++, Utf8(column.title), format, columnNeeds_.back());
  }
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    FitColumnsToWidth();
    event.Skip();
  });
}

int NumberListView::NeededWidth() const {
  const int columns = std::accumulate(columnNeeds_.begin(), columnNeeds_.end(), 0);
  // The difference between outer and client width covers the border. The scroll bar is always
  // counted, so a list of this width does not get too narrow when its rows overflow.
  return columns + (GetSize().x - GetClientSize().x) + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
}

// A native list's client area leaves out its vertical scroll bar once it shows; the generic one (GTK)
// keeps it inside: room is left for it either way, so that rows arriving never bring a horizontal one.
int NumberListView::AvailableWidth() const {
  const int scrollBar = HasScrollbar(wxVERTICAL) ? 0 : wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  return GetClientSize().x - scrollBar;
}

void NumberListView::FitColumnsToWidth() {
  // Starts from the stored needs, not from the present column widths, so a list made wide and then
  // narrow again does not keep the wide columns.
  const std::vector<int> widths = FitColumns(columnNeeds_, fillColumn_, AvailableWidth());
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (GetColumnWidth(static_cast<int>(i)) != widths[i]) {
      SetColumnWidth(static_cast<int>(i), widths[i]);
    }
  }
}

bool NumberListView::ShowRows(NumberListModel::Snapshot snapshot) {
  const bool newList = snapshot.list != listId_;
  listId_ = snapshot.list;
  // For a new list no row counts as old, so none enters the changed range and the whole list is
  // repainted below.
  const std::size_t oldCount = newList ? 0 : rows_.size();
  if (newList) {
    rows_.clear();
    cells_.clear();
  }
  long firstChanged = -1;
  long lastChanged = -1;
  bool codeArrived = false;
  rows_.resize(snapshot.rows.size());
  cells_.resize(snapshot.rows.size());
  for (std::size_t r = 0; r < snapshot.rows.size(); ++r) {
    std::vector<wxString>& shown = rows_[r];
    const NumberRowCells& cells = snapshot.rows[r].cells;
    // A row just added has no cells yet, so its size differs and every cell is converted without
    // trusting the comparison with cells_.
    const bool fresh = shown.size() != cells.size();
    bool changed = fresh;
    shown.resize(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // Only a cell whose text changed is converted: most of a long list stays as it was.
      if (!fresh && cells_[r][c] == cells[c]) {
        continue;
      }
      cells_[r][c] = cells[c];
      wxString text = FromLocal(cells[c]);
      if (shown[c] != text) {
        // Only the step from empty to a text counts: a code replaced by another does not, while a
        // row that first appears with its code does.
        codeArrived = codeArrived || (c == kColumnCode && shown[c].empty());
        shown[c] = std::move(text);
        changed = true;
      }
    }
    // One range covers all changed old rows: changes in rows 2 and 7 repaint 2 to 7. Added rows
    // are left to the full Refresh.
    if (changed && r < oldCount) {
      if (firstChanged < 0) {
        firstChanged = static_cast<long>(r);
      }
      lastChanged = static_cast<long>(r);
    }
  }
  if (newList || rows_.size() != oldCount) {
    SetItemCount(static_cast<long>(rows_.size()));
  }
  if (firstChanged >= 0) {
    RefreshItems(firstChanged, lastChanged);
  }
  if (newList || rows_.size() != oldCount) {
    Refresh();
  }
  // Scrolls only when the target changes; otherwise every refresh would pull the list back from
  // where the user scrolled. It comes after SetItemCount, so that the control already knows the
  // row.
  if (snapshot.scrollTarget != scrollTarget_) {
    scrollTarget_ = snapshot.scrollTarget;
    if (scrollTarget_ >= 0 && scrollTarget_ < static_cast<int>(rows_.size())) {
      EnsureVisible(scrollTarget_);
    }
  }
  return codeArrived;
}

int NumberListView::FocusedRow() const {
  const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  // The focus can rest on a row that is not selected; then the first selected row is returned
  // instead, or -1 when there is none.
  if (focused >= 0 && GetItemState(focused, wxLIST_STATE_SELECTED) != 0) {
    return static_cast<int>(focused);
  }
  return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

std::vector<int> NumberListView::SelectedRows() const {
  std::vector<int> rows;
  for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
       item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    rows.push_back(static_cast<int>(item));
  }
  return rows;
}

wxString NumberListView::CellText(int row, int column) const {
  return OnGetItemText(row, column);
}

wxString NumberListView::OnGetItemText(long item, long column) const {
  // CellText relies on these checks too, so the -1 of FocusedRow can be passed on and gives an
  // empty text.
  if (item < 0 || item >= static_cast<long>(rows_.size())) {
    return {};
  }
  const auto& row = rows_[static_cast<std::size_t>(item)];
  if (column < 0 || column >= static_cast<long>(row.size())) {
    return {};
  }
  return row[static_cast<std::size_t>(column)];
}

// Every row carries state image 0, which draws nothing.
int NumberListView::OnGetItemImage(long /*item*/) const {
  return -1;
}

}  // namespace jiema::ui
