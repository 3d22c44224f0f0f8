#pragma once

#include <span>
#include <vector>

#include <wx/listctrl.h>

#include "models/number_list_model.h"
#include "ui/layout_table.h"

namespace jiema::ui {

// A number list ("超级列表框", "超级列表框1") drawn from its model. The list is virtual: it shows the
// rows of the last snapshot it was given, so a refresh costs only the rows that changed. Its columns
// are as wide as their titles and samples need in the list's font; the fill column takes the rest of
// the width, so the list never scrolls sideways.
class NumberListView : public wxListCtrl {
 public:
  NumberListView(wxWindow* parent, std::span<const ListColumnSpec> columns);

  // Draws `snapshot`: new rows, changed cells, the row to scroll into view. True when a row got its
  // code in this round.
  bool ShowRows(NumberListModel::Snapshot snapshot);

  // The least width that shows every column's need without a horizontal scroll bar.
  int NeededWidth() const;

  // The rows the user selected and the focused one, as the model keeps them.
  int FocusedRow() const;
  std::vector<int> SelectedRows() const;

  // The text of a cell as shown (empty outside the rows).
  wxString CellText(int row, int column) const;

 protected:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;

 private:
  // Widens the fill column to the list's width (kept free of a vertical scroll bar).
  void FitColumnsToWidth();
  int AvailableWidth() const;

  std::vector<int> columnNeeds_;
  int fillColumn_ = -1;
  std::uint64_t listId_ = 0;
  int scrollTarget_ = -1;
  std::vector<std::vector<wxString>> rows_;
  std::vector<NumberRowCells> cells_;  // the model's texts behind rows_
};

}  // namespace jiema::ui
