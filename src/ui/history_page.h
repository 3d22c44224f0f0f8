#pragma once

#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "journal/journal_session.h"

namespace jiema::ui {

// The journal's rentals as a virtual list: only the rows on screen are ever asked for their text.
class HistoryList : public wxListCtrl {
 public:
  explicit HistoryList(wxWindow* parent);

  void Show(std::vector<journal::RentalRow> rows);
  const std::vector<journal::RentalRow>& rows() const { return rows_; }

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
  std::vector<journal::RentalRow> rows_;
};

// The tab "历史记录": every number the journal kept, newest first, with filters by phone, project and
// day, a menu to copy a row's number, code or SMS text, and the export to CSV. It reads the journal
// when it is shown and when "查询" is clicked; it never writes.
class HistoryPage : public wxPanel {
 public:
  HistoryPage(wxWindow* parent, journal::JournalSession& journal);

  // Reads the journal with the filters as typed. A day that is no date shows a message instead.
  void Reload();
  // Writes the rows shown to `path` as CSV; false when the file cannot be written.
  bool ExportCsv(const wxString& path) const;
  // Puts a cell of the selected row on the clipboard: 0 number, 1 code, 2 SMS text.
  void CopySelected(int what) const;

  HistoryList* list() const { return list_; }

 private:
  void OnExportClicked();

  journal::JournalSession& journal_;
  wxTextCtrl* phone_ = nullptr;
  wxTextCtrl* project_ = nullptr;
  wxTextCtrl* since_ = nullptr;
  HistoryList* list_ = nullptr;
  wxMenu menu_;
};

// Appends the page "历史记录" to `tabs` after the three pages of the main window; it reloads whenever
// it is chosen.
HistoryPage* AddHistoryPage(wxNotebook& tabs, journal::JournalSession& journal);

}  // namespace jiema::ui
