// The export of the tab "历史记录" to CSV: it runs beside the window thread (which keeps handling its
// events), writes the same bytes the history's CSV always had, tells the user when the file cannot be
// written, and a window closed while it runs neither crashes nor waits for it. The page stands in a
// window of its own (no service needed), so the test runs under wine too.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "journal/history.h"
#include "journal/history_pages.h"
#include "journal/journal_session.h"
#include "journal/journal_store.h"
#include "ui/history_page.h"
#include "ui_driver.h"

namespace jiema::ui::testing {
namespace {

// Enough rows for a few dozen pages, and texts that need every kind of CSV quoting.
constexpr int kRentals = 6000;

class HistoryExportUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("jiema-export-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    FillJournal();
    session = std::make_unique<journal::JournalSession>(folder);
    frame = new wxFrame(nullptr, wxID_ANY, "history");
    auto* tabs = new wxNotebook(frame, wxID_ANY);
    page = AddHistoryPage(*tabs, *session,
                          [this](const wxString& text, const wxString&) { messages.push_back(text); });
    frame->Show();
    page->Reload();
    ASSERT_TRUE(PumpUntil([this] { return !page->Loading() && page->list()->Count() == kRentals; }));
  }

  void TearDown() override {
    CloseWindow();
    session.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void FillJournal() const {
    journal::JournalStore store;
    ASSERT_TRUE(store.Open(File()));
    ASSERT_TRUE(store.Begin());
    const auto run = store.BeginRun("demo@jiema.test", 15);
    for (int i = 0; i < kRentals; ++i) {
      RentRecord record;
      record.panel = 2;
      record.platformId = 3;
      record.projectId = std::to_string(1000 + i % 7);
      record.projectName = i % 2 == 0 ? std::string("微信, \"新\"") : std::string("Pay");
      record.phone = "+4477" + std::to_string(60000000 + i);
      record.orderId = std::to_string(i);
      store.AddRental(run, "demo@jiema.test", record);
      if (i % 3 != 0) {
        store.MessageArrived("demo@jiema.test", record.phone, record.orderId, std::to_string(100000 + i),
                             "【微信】验证码 \"" + std::to_string(100000 + i) + "\",\r\n请勿泄露");
      }
    }
    ASSERT_TRUE(store.EndRun(run));
    ASSERT_TRUE(store.Commit());
  }

  // Closes the window as the user's close does: destroyed when the window thread is next idle.
  bool CloseWindow() {
    if (frame) {
      frame->Destroy();
    }
    return PumpUntil([this] { return !frame; });
  }

  std::string File() const {
    const std::u8string file = (folder / journal::JournalFileName()).u8string();
    return std::string(file.begin(), file.end());
  }

  // The CSV of every rental as the history has always written it: all rows, newest first.
  std::string ExpectedCsv() const {
    journal::JournalStore store;
    EXPECT_TRUE(store.Open(File()));
    return journal::HistoryCsv(store.History({}));
  }

  static std::string Read(const std::filesystem::path& file) {
    std::error_code error;
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(file, error)), '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return error || !in ? std::string() : bytes;
  }

  bool ExportEnabled() const {
    auto* button = ControlOf<wxButton>(page, "按钮历史导出");
    return button != nullptr && button->IsEnabled();
  }
  wxString ExportState() const {
    auto* state = ControlOf<wxStaticText>(page, "标签历史导出");
    return state != nullptr ? state->GetLabel() : wxString("(no such control)");
  }

  std::filesystem::path folder;
  std::unique_ptr<journal::JournalSession> session;
  wxWeakRef<wxFrame> frame;
  HistoryPage* page = nullptr;
  std::vector<wxString> messages;
};

TEST_F(HistoryExportUiTest, WritesTheSameFileWhileTheWindowKeepsAnsweringAndASecondClickDoesNothing) {
  const auto file = folder / "history.csv";
  const auto other = folder / "second.csv";
  bool done = false;
  const WindowPause pause = LongestPauseDuring([&] {
    ASSERT_TRUE(page->ExportCsv(wxString(file.wstring())));
    // Handed on: the window thread is back before the rows are read, and shows that the export runs.
    EXPECT_TRUE(page->Exporting());
    EXPECT_FALSE(ExportEnabled());
    EXPECT_EQ(ExportState(), Utf8("正在导出…"));
    EXPECT_FALSE(page->ExportCsv(wxString(other.wstring())));
    done = PumpUntil([this] { return !page->Exporting(); });
  });
  ReportPause("an export of " + std::to_string(kRentals) + " rows", pause);
  ASSERT_TRUE(done);
  EXPECT_TRUE(ExportEnabled());
  EXPECT_EQ(ExportState(), Utf8("已导出 " + std::to_string(kRentals) + " 条"));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(std::filesystem::exists(other));
  const std::string csv = Read(file);
  EXPECT_EQ(csv, ExpectedCsv());  // the same bytes, row order and quoting as the exporter writes
  EXPECT_NE(csv.find("\"微信, \"\"新\"\"\""), std::string::npos);
}

TEST_F(HistoryExportUiTest, AFileThatCannotBeWrittenIsSaidAndTheButtonWorksAgain) {
  ASSERT_TRUE(page->ExportCsv(wxString((folder / "no such folder" / "history.csv").wstring())));
  ASSERT_TRUE(PumpUntil([this] { return !page->Exporting(); }));
  EXPECT_EQ(messages, std::vector<wxString>{Utf8("导出失败：文件无法写入")});
  EXPECT_TRUE(ExportEnabled());
  EXPECT_EQ(ExportState(), wxString());
}

TEST_F(HistoryExportUiTest, ClosingTheWindowWhileAnExportRunsEndsCleanly) {
  const auto file = folder / "history.csv";
  ASSERT_TRUE(page->ExportCsv(wxString(file.wstring())));
  ASSERT_TRUE(CloseWindow());  // the window and its page go while the rows are being read
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));  // an answer queued meanwhile
  EXPECT_TRUE(messages.empty());
  // Given up between two pages (no file) or finished just before: never half a file.
  if (std::filesystem::exists(file)) {
    EXPECT_EQ(Read(file), ExpectedCsv());
  }
}

}  // namespace
}  // namespace jiema::ui::testing
