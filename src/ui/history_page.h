#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "journal/history_pages.h"
#include "journal/journal_session.h"
#include "ui/history_loader.h"

namespace jiema::ui {

// The journal's rentals as a virtual list: only the rows on screen are ever asked for their text, and
// only their page is read from the journal.
class HistoryList : public wxListCtrl {
 public:
  HistoryList(wxWindow* parent, const journal::JournalStore& reader);

  // Shows the rentals with these ids (newest first).
  void ShowIds(std::vector<std::int64_t> ids);
  std::size_t Count() const { return pages_.Count(); }
  // The row at `index` (0: the newest), nullptr when there is none.
  const journal::RentalRow* Row(std::size_t index) const { return pages_.Row(index); }
  // The ids of the rows shown, newest first.
  const std::vector<std::int64_t>& Ids() const { return pages_.ids(); }
  // The SMS text's column takes the width the other columns leave (its least width at least).
  void FillWidth();

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
  mutable journal::HistoryPages pages_;  // drawing reads pages on demand
};

// What the history's "释放仍在租用" needs: the requests as they stand (not journaled) and the signed-in
// account (UTF-8), whose numbers alone it releases. Without requests the button does nothing.
struct HistoryReleases {
  NumberRequests* numbers = nullptr;
  std::function<std::string()> account;
};

// The tab "历史记录": every number the journal kept, newest first, with filters by phone, project and
// day, a menu to copy a row's number, code or SMS text, and the export to CSV. It looks the journal up
// when it is shown and when "查询" is clicked, and exports, away from the window thread (the list or the
// export's state follows when the answer comes); it never writes to the journal.
class HistoryPage : public wxScrolledWindow {
 public:
  // Shows a message box (text, title) and returns when it is closed.
  using ShowMessage = std::function<void(const wxString&, const wxString&)>;

  using Releases = HistoryReleases;

  HistoryPage(wxWindow* parent, journal::JournalSession& journal, ShowMessage showMessage,
              Releases releases = HistoryReleases());
  ~HistoryPage() override;

  // Looks the journal up with the filters as typed. A day that is no date shows a message instead.
  void Reload();
  // True while the list waits for the answer to the last look-up.
  bool Loading() const { return shown_ != requested_; }
  // Starts writing the rows shown to `path` as CSV: "导出CSV" is greyed out and the state beside it
  // says so until the file is written, or a message says that it could not be. False (and nothing
  // done) while an export runs.
  bool ExportCsv(const wxString& path);
  bool Exporting() const { return exporting_; }
  // "释放仍在租用": on a worker, releases every number of the account the journal believes still
  // rented, each under its own platform and project; then a message gives each row's outcome and the
  // list is looked up again. False (nothing done) while a release runs or without requests.
  bool ReleaseStillRented();
  bool Releasing() const { return releasing_; }
  // Puts a cell of the selected row on the clipboard: 0 number, 1 code, 2 SMS text.
  void CopySelected(int what) const;

  HistoryList* list() const { return list_; }

 private:
  void OnExportClicked();
  void Loaded(std::uint64_t number, std::vector<std::int64_t> ids);
  void Exported(ExportOutcome outcome, std::size_t rows);
  void Released(const std::vector<journal::ReleasedRow>& results);

  journal::JournalSession& journal_;
  Releases releases_;
  journal::JournalStore reader_;  // the window thread's connection: the pages drawn
  ShowMessage showMessage_;
  wxTextCtrl* phone_ = nullptr;
  wxTextCtrl* project_ = nullptr;
  wxTextCtrl* since_ = nullptr;
  wxCheckBox* stillRented_ = nullptr;
  wxButton* releaseButton_ = nullptr;
  HistoryList* list_ = nullptr;
  wxButton* exportButton_ = nullptr;
  wxStaticText* exportState_ = nullptr;
  bool exporting_ = false;
  wxMenu menu_;
  std::uint64_t requested_ = 0;
  std::uint64_t shown_ = 0;
  std::unique_ptr<HistoryLoader> loader_;
  bool releasing_ = false;
  std::atomic<bool> closing_{false};  // the releases stop before their next row
  std::thread releaser_;
};

// Appends the page "历史记录" to `tabs` after the three pages of the main window; it reloads whenever
// it is chosen.
HistoryPage* AddHistoryPage(wxNotebook& tabs, journal::JournalSession& journal,
                            HistoryPage::ShowMessage showMessage,
                            HistoryPage::Releases releases = HistoryReleases());

}  // namespace jiema::ui
