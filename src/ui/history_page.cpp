#include "ui/history_page.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>

#include "journal/history.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

constexpr int kCopyPhoneId = wxID_HIGHEST + 300;  // then code, then SMS text
constexpr const char* kCopyItems[] = {"复制手机号", "复制验证码", "复制短信全文本"};
// What each column typically holds, in the order of the history's columns: a column is as wide as its
// caption or its sample, whichever is wider. The SMS text's column takes what room is left.
constexpr const char* kColumnSamples[] = {
    "2026-12-31 23:59:59", "demo@jiema.test", "短信接收二", "WeChat", "10.00", "US",
    "+8613800000000",      "1234567890",      "99",         "123456", "",      "已超时释放",
    "释放无回复"};
constexpr std::size_t kFillColumn = 10;
constexpr int kFillLeast = 200;   // DIP
constexpr int kCellPadding = 16;  // DIP
constexpr const char* kMessageTitle = "信息：";

// Trims both ends, so a filter holding only blanks counts as empty.
std::string Typed(const wxTextCtrl* box) {
  wxString value = box->GetValue();
  value.Trim().Trim(false);
  return value.utf8_string();
}

}  // namespace

HistoryList::HistoryList(wxWindow* parent, const journal::JournalStore& reader)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_SUNKEN),
      pages_(reader) {
  SetName(Utf8("历史列表框"));
  const std::vector<std::string_view>& columns = journal::HistoryColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const wxString sample = Utf8(i < std::size(kColumnSamples) ? kColumnSamples[i] : "");
    const int width =
        std::max(GetTextExtent(Utf8(columns[i])).x, GetTextExtent(sample).x) + FromDIP(kCellPadding);
    AppendColumn(Utf8(columns[i]), wxLIST_FORMAT_LEFT, i == kFillColumn ? FromDIP(kFillLeast) : width);
  }
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    FillWidth();
    event.Skip();
  });
}

void HistoryList::FillWidth() {
  if (GetColumnCount() <= static_cast<int>(kFillColumn)) {
    return;
  }
  int others = 0;
  for (int column = 0; column < GetColumnCount(); ++column) {
    others += column == static_cast<int>(kFillColumn) ? 0 : GetColumnWidth(column);
  }
  SetColumnWidth(static_cast<int>(kFillColumn), std::max(FromDIP(kFillLeast), GetClientSize().x - others));
}

// The pages take the new ids before the count changes, so that a repaint asks for rows that exist.
// Refresh is needed because the new result may have as many rows as the old one while the texts
// differ.
void HistoryList::ShowIds(std::vector<std::int64_t> ids) {
  pages_.Show(std::move(ids));
  SetItemCount(static_cast<long>(pages_.Count()));
  Refresh();
}

// wxWidgets calls this for the cells it draws, since a virtual list stores no texts itself. A row
// that cannot be had gives an empty cell.
wxString HistoryList::OnGetItemText(long item, long column) const {
  const journal::RentalRow* row = item < 0 ? nullptr : pages_.Row(static_cast<std::size_t>(item));
  return row != nullptr ? Utf8(journal::HistoryCell(*row, static_cast<std::size_t>(column))) : wxString();
}

HistoryPage::HistoryPage(wxWindow* parent, journal::JournalSession& journal, ShowMessage showMessage,
                         Releases releases)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL),
      journal_(journal),
      releases_(std::move(releases)),
      showMessage_(std::move(showMessage)) {
  if (journal.Opened()) {
    reader_.Open(journal.Path());  // else the list stays empty: no file to read
  }
  SetName(Utf8("历史记录"));
  UseChineseFont(this);
  auto* filters = new wxBoxSizer(wxHORIZONTAL);
  const auto addBox = [this, filters](const char* label, const char* name, int width) {
    filters->Add(new wxStaticText(this, wxID_ANY, Utf8(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* box =
        new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(FromDIP(width), -1), wxTE_PROCESS_ENTER);
    box->SetName(Utf8(name));
    box->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Reload(); });
    filters->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    return box;
  };
  phone_ = addBox("手机号", "编辑框历史手机号", 120);
  project_ = addBox("项目", "编辑框历史项目", 100);
  since_ = addBox("起始日期", "编辑框历史日期", 90);
  since_->SetHint("YYYY-MM-DD");
  // What may still be rented at the service with no running client polling it.
  stillRented_ = new wxCheckBox(this, wxID_ANY, Utf8("仍在租用"));
  stillRented_->SetName(Utf8("选择框历史仍在租用"));
  stillRented_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Reload(); });
  filters->Add(stillRented_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  auto* search = new wxButton(this, wxID_ANY, Utf8("查询"));
  search->SetName(Utf8("按钮历史查询"));
  search->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Reload(); });
  exportButton_ = new wxButton(this, wxID_ANY, Utf8("导出CSV"));
  exportButton_->SetName(Utf8("按钮历史导出"));
  exportButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnExportClicked(); });
  exportState_ = new wxStaticText(this, wxID_ANY, "");
  exportState_->SetName(Utf8("标签历史导出"));
  releaseButton_ = new wxButton(this, wxID_ANY, Utf8("释放仍在租用"));
  releaseButton_->SetName(Utf8("按钮历史释放"));
  releaseButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ReleaseStillRented(); });
  filters->Add(search, 0, wxRIGHT, 6);
  filters->Add(releaseButton_, 0, wxRIGHT, 6);
  filters->Add(exportButton_, 0, wxRIGHT, 6);
  filters->Add(exportState_, 1, wxALIGN_CENTER_VERTICAL);

  list_ = new HistoryList(this, reader_);
  for (int i = 0; i < 3; ++i) {
    menu_.Append(kCopyPhoneId + i, Utf8(kCopyItems[i]));
  }
  list_->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) { list_->PopupMenu(&menu_); });
  menu_.Bind(wxEVT_MENU, [this](wxCommandEvent& event) { CopySelected(event.GetId() - kCopyPhoneId); });

  auto* page = new wxBoxSizer(wxVERTICAL);
  page->Add(filters, 0, wxALL, 6);
  page->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  // A window made smaller than the row of filters scrolls the page; the list scrolls its own rows.
  list_->SetMinSize(wxSize(list_->GetCharWidth() * 10, list_->GetCharHeight() * 6));
  SetSizer(page);
  SetScrollRate(8, 8);
  // The answer comes on the loader's thread; the list takes it on the window thread. The loader ends
  // before the page does, and calls queued for a page that is gone are dropped with it.
  loader_ = std::make_unique<HistoryLoader>(
      journal.Opened() ? journal.Path() : std::string(),
      [this](std::uint64_t number, std::vector<std::int64_t> ids) {
        CallAfter([this, number, ids = std::move(ids)]() mutable { Loaded(number, std::move(ids)); });
      });
}

HistoryPage::~HistoryPage() {
  closing_ = true;
  if (releaser_.joinable()) {
    releaser_.join();  // at most the one release in flight
  }
  loader_.reset();
  DestroyChildren();  // the list reads through reader_, which goes before the base class's children
}

// Takes an answer only if it belongs to the latest query. With queries 4 and 5 both sent,
// requested_ is 5, so the answer to 4 is dropped and the list changes once, when 5 arrives.
void HistoryPage::Loaded(std::uint64_t number, std::vector<std::int64_t> ids) {
  if (number != requested_) {
    return;  // a later look-up is under way: its answer follows
  }
  shown_ = number;
  list_->ShowIds(std::move(ids));
}

void HistoryPage::Reload() {
  journal::HistoryFilter filter;
  filter.phone = Typed(phone_);
  filter.project = Typed(project_);
  filter.since = Typed(since_);
  filter.stillRented = stillRented_->GetValue();
  if (filter.stillRented) {
    filter.runningRuns = journal_.RunningRuns();
  }
  if (!filter.since.empty() && !journal::IsDay(filter.since)) {
    showMessage_(Utf8("起始日期请按 YYYY-MM-DD 填写"), Utf8(kMessageTitle));
    return;
  }
  loader_->Load(++requested_, std::move(filter));
}

// Exports the rows the list shows now, whatever has since been typed in the filters. True means
// only that the job was queued; Exported reports how it ended. A second call during an export is
// refused, because the loader keeps a single waiting job and would overwrite it, losing its
// callback.
bool HistoryPage::ExportCsv(const wxString& path) {
  if (exporting_) {
    return false;
  }
  exporting_ = true;
  exportButton_->Disable();
  exportState_->SetLabel(Utf8("正在导出…"));
  // Like a look-up's answer, the end comes on the loader's thread and is queued to the page: the loader
  // ends before the page does, and a call queued for a page that is gone is dropped with it.
  loader_->Export(list_->Ids(), std::filesystem::path(path.ToStdWstring()),
                  [this](ExportOutcome outcome, std::size_t rows) {
                    CallAfter([this, outcome, rows] { Exported(outcome, rows); });
                  });
  return true;
}

// Frees the flag and the button on either outcome, so a failed export can be tried again.
void HistoryPage::Exported(ExportOutcome outcome, std::size_t rows) {
  exporting_ = false;
  exportButton_->Enable();
  if (outcome == ExportOutcome::kWritten) {
    exportState_->SetLabel(Utf8("已导出 " + std::to_string(rows) + " 条"));
    return;
  }
  exportState_->SetLabel("");
  showMessage_(Utf8("导出失败：文件无法写入"), Utf8(kMessageTitle));
}

void HistoryPage::OnExportClicked() {
  if (exporting_) {
    return;  // a click that came before the button was greyed out
  }
  wxFileDialog dialog(this, Utf8("导出CSV"), "", "jiema-history.csv", "CSV (*.csv)|*.csv",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() == wxID_OK) {
    ExportCsv(dialog.GetPath());
  }
}

void HistoryPage::CopySelected(int what) const {
  // Starting at -1 searches from the first row, and -1 comes back when nothing is selected. The
  // list allows a single selection, so the first hit is the only one.
  const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const journal::RentalRow* rental = row < 0 ? nullptr : list_->Row(static_cast<std::size_t>(row));
  if (rental == nullptr) {
    return;
  }
  const std::string& text = what == 0 ? rental->phone : what == 1 ? rental->code : rental->sms;
  if (wxTheClipboard->Open()) {
    // The clipboard takes ownership of the data object, so it is not deleted here. If the
    // clipboard cannot be opened, nothing is copied and no message appears.
    wxTheClipboard->SetData(new wxTextDataObject(Utf8(text)));
    wxTheClipboard->Close();
  }
}

bool HistoryPage::ReleaseStillRented() {
  if (releasing_ || releases_.numbers == nullptr || !journal_.Opened()) {
    return false;
  }
  releasing_ = true;
  releaseButton_->Enable(false);
  if (releaser_.joinable()) {
    releaser_.join();  // the last release's thread, which has ended
  }
  const std::string account = releases_.account ? releases_.account() : std::string();
  releaser_ = std::thread([this, account] {
    journal::HistoryFilter filter;
    filter.stillRented = true;
    std::vector<journal::RentalRow> rows;
    for (journal::RentalRow& row : journal_.History(filter)) {
      if (row.account == account) {
        rows.push_back(std::move(row));
      }
    }
    auto results = journal_.ReleaseRows(rows, *releases_.numbers, [this] { return closing_.load(); });
    CallAfter([this, results = std::move(results)] { Released(results); });
  });
  return true;
}

void HistoryPage::Released(const std::vector<journal::ReleasedRow>& results) {
  releasing_ = false;
  releaseButton_->Enable(true);
  std::string text = results.empty() ? "没有仍在租用的号码。" : "仍在租用的号码：";
  for (const journal::ReleasedRow& result : results) {
    text += "\n";
    text += result.phone.empty() ? std::string("-") : result.phone;
    text += "（";
    text += result.projectName.empty() ? std::string("-") : result.projectName;
    text += "）：";
    if (result.outcome == "released") {
      text += "已释放";
    } else if (result.outcome == "refused") {
      text += "释放被拒：" + journal::ReplyMessage(result.reply);
    } else if (result.outcome == "gave_up") {
      text += "无回复，仍在租用";
    } else {
      text += "租用请求无回复，请到服务网站查看";
    }
  }
  showMessage_(Utf8(text), Utf8(kMessageTitle));
  Reload();
}

HistoryPage* AddHistoryPage(wxNotebook& tabs, journal::JournalSession& journal,
                            HistoryPage::ShowMessage showMessage, HistoryPage::Releases releases) {
  auto* page = new HistoryPage(&tabs, journal, std::move(showMessage), std::move(releases));
  tabs.AddPage(page, Utf8("历史记录"));
  const int index = static_cast<int>(tabs.GetPageCount()) - 1;
  tabs.Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [page, index](wxBookCtrlEvent& event) {
    if (event.GetSelection() == index) {
      page->Reload();
    }
    event.Skip();
  });
  return page;
}

}  // namespace jiema::ui
