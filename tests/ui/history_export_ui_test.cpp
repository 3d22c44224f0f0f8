// The export of the tab "历史记录" to CSV: it runs beside the window thread (which keeps handling its
// events), writes the same bytes the history's CSV always had, tells the user when the file cannot be
// written, and a window closed while it runs neither crashes nor waits for it.
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include "journal/history.h"
#include "journal/history_pages.h"
#include "journal/journal_store.h"
#include "ui/history_page.h"
#include "ui_fixture.h"

namespace jiema::ui::testing {
namespace {

// Enough rows for a few dozen pages, and texts that need every kind of CSV quoting.
constexpr int kRentals = 6000;

class HistoryExportUiTest : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    journal::JournalStore store;
    ASSERT_TRUE(store.Open(File()));
    ASSERT_TRUE(store.Begin());
    const auto run = store.BeginRun("demo@jiema.test", 15);
    for (int i = 0; i < kRentals; ++i) {
      RentRecord record;
      record.panel = 2;  // left rented on purpose by a clean exit: the start-up leaves them alone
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

  std::string File() const {
    const std::u8string file = (folder / journal::JournalFileName()).u8string();
    return std::string(file.begin(), file.end());
  }

  // Signs in and shows the history with every rental loaded.
  HistoryPage* ShowHistory() {
    if (!StartAndLogin()) {
      return nullptr;
    }
    auto* page = dynamic_cast<HistoryPage*>(Main().tabs()->GetPage(3));
    Main().tabs()->SetSelection(3);
    const bool loaded = PumpUntil([page] { return !page->Loading() && page->list()->Count() == kRentals; });
    return loaded ? page : nullptr;
  }

  // The CSV of every rental as the history has always written it: all rows, newest first.
  std::string ExpectedCsv() const {
    journal::JournalStore store;
    EXPECT_TRUE(store.Open(File()));
    journal::HistoryPages pages(store);
    pages.Show(store.HistoryIds({}));
    return journal::HistoryCsv(pages.All());
  }

  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static wxButton* ExportButton(HistoryPage* page) { return ControlOf<wxButton>(page, "按钮历史导出"); }
};

TEST_F(HistoryExportUiTest, WritesTheSameFileWhileTheWindowKeepsAnsweringAndASecondClickDoesNothing) {
  HistoryPage* page = ShowHistory();
  ASSERT_NE(page, nullptr);
  const auto file = folder / "history.csv";
  const auto other = folder / "second.csv";
  bool done = false;
  const WindowPause pause = LongestPauseDuring([&] {
    ASSERT_TRUE(page->ExportCsv(wxString(file.wstring())));
    // Handed on: the window thread is back before the rows are read, and shows that the export runs.
    EXPECT_TRUE(page->Exporting());
    EXPECT_FALSE(ExportButton(page)->IsEnabled());
    EXPECT_EQ(ControlOf<wxStaticText>(page, "标签历史导出")->GetLabel(), Utf8("正在导出…"));
    EXPECT_FALSE(page->ExportCsv(wxString(other.wstring())));
    done = PumpUntil([page] { return !page->Exporting(); });
  });
  ReportPause("an export of " + std::to_string(kRentals) + " rows", pause);
  ASSERT_TRUE(done);
  EXPECT_TRUE(ExportButton(page)->IsEnabled());
  EXPECT_EQ(ControlOf<wxStaticText>(page, "标签历史导出")->GetLabel(),
            Utf8("已导出 " + std::to_string(kRentals) + " 条"));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(std::filesystem::exists(other));
  const std::string csv = Read(file);
  EXPECT_EQ(csv, ExpectedCsv());  // bytes, row order and quoting as before
  EXPECT_NE(csv.find("\"微信, \"\"新\"\"\""), std::string::npos);
}

TEST_F(HistoryExportUiTest, AFileThatCannotBeWrittenIsSaidAndTheButtonWorksAgain) {
  HistoryPage* page = ShowHistory();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->ExportCsv(wxString((folder / "no such folder" / "history.csv").wstring())));
  ASSERT_TRUE(PumpUntil([page] { return !page->Exporting(); }));
  EXPECT_TRUE(HasMessage("导出失败：文件无法写入"));
  EXPECT_TRUE(ExportButton(page)->IsEnabled());
  EXPECT_EQ(ControlOf<wxStaticText>(page, "标签历史导出")->GetLabel(), wxString());
}

TEST_F(HistoryExportUiTest, ClosingTheWindowWhileAnExportRunsEndsCleanly) {
  HistoryPage* page = ShowHistory();
  ASSERT_NE(page, nullptr);
  const auto file = folder / "history.csv";
  ASSERT_TRUE(page->ExportCsv(wxString(file.wstring())));
  program.reset();  // the main window and its page go while the rows are being read
  PumpUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(messages.empty());
  // Given up between two pages (no file) or finished just before: never half a file.
  if (std::filesystem::exists(file)) {
    EXPECT_EQ(Read(file), ExpectedCsv());
  }
}

}  // namespace
}  // namespace jiema::ui::testing
