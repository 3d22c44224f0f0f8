// The tab "历史记录": the journal's rentals as the user finds them after the panels have worked, and the
// message that tells which numbers a run that ended uncleanly left and were given back at start-up.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/notebook.h>

#include "journal/journal_store.h"
#include "layout_check.h"
#include "ui/history_page.h"
#include "ui/number_list_view.h"
#include "ui_fixture.h"

namespace jiema::ui::testing {
namespace {

class HistoryPageUiTest : public ClientFixture {
 protected:
  // Pages count from 0, so this is the fourth tab. The cast yields null if another kind of page
  // stands there, which the test checks before using it.
  HistoryPage* Page() { return dynamic_cast<HistoryPage*>(Main().tabs()->GetPage(3)); }
};

TEST_F(HistoryPageUiTest, RentedNumbersAppearNewestFirstFilteredCopiedAndExported) {
  ASSERT_TRUE(StartAndLogin());
  ASSERT_EQ(Main().tabs()->GetPageCount(), 4u);
  EXPECT_EQ(Main().tabs()->GetPageText(3), Utf8("历史记录"));
  // The projects must be there before 取号 reads the chosen one.
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
  auto* projects = Control<wxChoice>("组合框项目选择");
  ASSERT_NE(projects, nullptr);
  ASSERT_GT(projects->GetCount(), 0u);
  Type(Control<wxTextCtrl>("编辑框线程"), "2");
  Click(Control<wxButton>("按钮取号"));
  auto* numbers = Control<NumberListView>("超级列表框");
  const auto dump = [&] {
    std::string text;
    for (int r = 0; r < numbers->GetItemCount(); ++r) {
      for (int c = 0; c < 6; ++c) {
        text += numbers->CellText(r, c).utf8_string() + " | ";
      }
      text += "\n";
    }
    for (const wxString& message : messages) {
      text += "message: " + message.utf8_string() + "\n";
    }
    text += "status: " + Control<wxStatusBar>("状态条4")->GetStatusText(0).utf8_string() + " / " +
            Control<wxStatusBar>("状态条4")->GetStatusText(2).utf8_string() + "\n";
    return text;
  };
  ASSERT_TRUE(PumpUntil([&] { return numbers->GetItemCount() == 2 && !numbers->CellText(1, 4).empty(); }))
      << dump();
  ASSERT_TRUE(PumpUntil([&] { return !numbers->CellText(0, 4).empty(); }));

  HistoryPage* page = Page();
  ASSERT_NE(page, nullptr);
  HistoryList* list = page->list();
  // Choosing the tab looks the journal up; the writer may still hold the codes back for a moment.
  Main().tabs()->SetSelection(3);
  ASSERT_TRUE(PumpUntil([&] { return !page->Loading() && list->Count() == 2u; }));
  ASSERT_TRUE(PumpUntil([&] {
    if (page->Loading()) {
      return false;
    }
    if (list->Count() == 2 && list->Row(0)->state == "message" && list->Row(1)->state == "message") {
      return true;
    }
    page->Reload();
    return false;
  }));
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_GT(list->Row(0)->id, list->Row(1)->id);  // newest first
  EXPECT_EQ(list->GetItemText(0, 6), Utf8(list->Row(0)->phone));
  // The two rents went out together: the window lists them in the order they were sent, the history
  // in the order the journal took them, which need not be the same.
  const int shown = numbers->CellText(0, 2) == Utf8(list->Row(1)->phone) ? 0 : 1;
  EXPECT_EQ(Utf8(list->Row(1)->phone), numbers->CellText(shown, 2));
  EXPECT_EQ(Utf8(list->Row(1)->code), numbers->CellText(shown, 4));

  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  for (int what = 0; what < 3; ++what) {
    page->CopySelected(what);
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), numbers->CellText(shown, what == 0 ? 2 : what == 1 ? 4 : 5));
  }

  const auto csvFile = folder / "history.csv";
  ASSERT_TRUE(page->ExportCsv(wxString(csvFile.wstring())));
  ASSERT_TRUE(PumpUntil([page] { return !page->Exporting(); }));
  std::ifstream in(csvFile, std::ios::binary);
  std::string csv(static_cast<std::size_t>(std::filesystem::file_size(csvFile)), '\0');
  in.read(csv.data(), static_cast<std::streamsize>(csv.size()));
  ASSERT_TRUE(in.good());
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(csv.find(list->Row(0)->phone), std::string::npos);
  EXPECT_NE(csv.find(list->Row(1)->phone), std::string::npos);

  const std::string newest = list->Row(0)->phone;
  Type(wxWindow::FindWindowByName(Utf8("编辑框历史手机号"), page), newest);
  Click(wxWindow::FindWindowByName(Utf8("按钮历史查询"), page));
  ASSERT_TRUE(PumpUntil([&] { return !page->Loading(); }));
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->Row(0)->phone, newest);
  Type(wxWindow::FindWindowByName(Utf8("编辑框历史手机号"), page), "no such number");
  Click(wxWindow::FindWindowByName(Utf8("按钮历史查询"), page));
  ASSERT_TRUE(PumpUntil([&] { return !page->Loading(); }));
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(HistoryPageUiTest, AStartAfterACrashReleasesTheLeftNumbersAndSaysWhich) {
  {
    // The inner block destroys the store before the client starts on the same journal file.
    journal::JournalStore store;
    // The path goes to Open as UTF-8 bytes, copied one by one because a std::u8string does not
    // convert to std::string.
    const std::u8string file = (folder / journal::JournalFileName()).u8string();
    ASSERT_TRUE(store.Open(std::string(file.begin(), file.end())));
    RentRecord record;
    record.platformId = 10;
    // Moved in, not assigned from literals: GCC 12's -O3 -Wrestrict misreads the literal assignment.
    record.projectId = std::string("1001");
    record.projectName = std::string("WeChat");
    record.phone = std::string("85261234567");
    record.orderId = std::string("1");
    // The run is begun but never ended, which is the state a crash leaves behind.
    store.AddRental(store.BeginRun("demo@jiema.test", 15), "demo@jiema.test", record);
  }
  ASSERT_TRUE(StartAndLogin());
  ASSERT_TRUE(PumpUntil([&] {
    // Looks through all messages so far, as others may come first, and compares only the
    // beginning: whatever follows the last colon is left open.
    for (const wxString& message : messages) {
      if (message.StartsWith(
              Utf8("上次运行未正常结束，它留下的 1 个号码已释放：\n85261234567（WeChat）："))) {
        return true;
      }
    }
    return false;
  }));
}

TEST_F(HistoryPageUiTest, ColumnsFitTheirCaptionsAndTheSmsColumnWidensWithTheWindow) {
  ASSERT_TRUE(StartAndLogin());
  Main().tabs()->SetSelection(3);
  HistoryPage* page = Page();
  ASSERT_NE(page, nullptr);
  HistoryList* list = page->list();
  const auto columnsWidth = [list] {
    int sum = 0;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
      sum += list->GetColumnWidth(column);
    }
    return sum;
  };
  for (int column = 0; column < list->GetColumnCount(); ++column) {
    wxListItem caption;
    caption.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(column, caption);
    EXPECT_GT(list->GetColumnWidth(column), list->GetTextExtent(caption.GetText()).x) << column;
  }
  // Wider by what the columns lack and 300 pixels more: the SMS text's column takes those 300.
  const wxSize size = Main().GetSize();
  const int sms = list->GetColumnWidth(10);
  const int lacking = std::max(0, columnsWidth() - list->GetClientSize().x);
  Main().SetSize(wxSize(size.x + lacking + 300, size.y));
  ASSERT_TRUE(PumpUntil([&] { return list->GetColumnWidth(10) >= sms + 250; }));
  EXPECT_LE(columnsWidth(), list->GetClientSize().x + 1);
}

// In a window made as small as it may be, the page scrolls and every filter and button can be
// scrolled into view; at the window's own size again nothing scrolls.
TEST_F(HistoryPageUiTest, ASmallWindowScrollsThePageToEveryControl) {
  ASSERT_TRUE(StartAndLogin());
  Main().tabs()->SetSelection(3);
  HistoryPage* page = Page();
  ASSERT_NE(page, nullptr);
  const wxSize size = Main().GetSize();
  Main().SetSize(Main().GetMinSize());
  PumpUntil([] { return false; }, std::chrono::milliseconds(150));
  EXPECT_GT(PageArea(*page).x, page->GetClientSize().x);
  for (wxWindow* control : page->GetChildren()) {
    if (control->IsShown()) {
      EXPECT_TRUE(ScrolledIntoView(*page, *control));
    }
  }
  Main().SetSize(size);
  PumpUntil([] { return false; }, std::chrono::milliseconds(150));
  EXPECT_EQ(PageArea(*page), page->GetClientSize());
  EXPECT_EQ(page->GetClientSize(), page->GetSize()) << "a scroll bar takes room";
}

TEST_F(HistoryPageUiTest, StillRentedShowsWhatAnExitLeftAndReleasesItUnderItsOwnProject) {
  {
    journal::JournalStore store;
    const std::u8string file = (folder / journal::JournalFileName()).u8string();
    ASSERT_TRUE(store.Open(std::string(file.begin(), file.end())));
    RentRecord record;
    record.panel = 2;
    record.platformId = 3;
    record.projectId = std::string("1002");
    record.projectName = std::string("Telegram");
    record.phone = std::string("15550001111");
    record.orderId = std::string("9");
    const auto run = store.BeginRun("demo@jiema.test", 15);
    store.AddRental(run, "demo@jiema.test", record);
    record.phone = std::string("15550002222");
    record.orderId = std::string("10");
    store.AddRental(run, "other@jiema.test", record);  // another account's: not this one's to release
    store.EndRun(run);                                 // panel two's numbers stay rented at exit
  }
  ASSERT_TRUE(StartAndLogin());
  HistoryPage* page = Page();
  ASSERT_NE(page, nullptr);
  Main().tabs()->SetSelection(3);
  auto* stillRented = Control<wxCheckBox>("选择框历史仍在租用");
  ASSERT_NE(stillRented, nullptr);
  stillRented->SetValue(true);
  wxCommandEvent checked(wxEVT_CHECKBOX, stillRented->GetId());
  checked.SetEventObject(stillRented);
  checked.SetInt(1);
  stillRented->GetEventHandler()->ProcessEvent(checked);
  ASSERT_TRUE(PumpUntil([&] { return !page->Loading() && page->list()->Count() == 2u; }));
  EXPECT_EQ(page->list()->GetItemText(0, 11), Utf8("未释放"));

  sim.ClearRequestLog();
  Click(Control<wxButton>("按钮历史释放"));
  ASSERT_TRUE(PumpUntil([&] { return !page->Releasing(); }));
  // The service does not know this order: it refuses, and the row says so.
  bool told = false;
  for (const wxString& message : messages) {
    told = told || message.StartsWith(Utf8("仍在租用的号码：\n15550001111（Telegram）：释放被拒"));
  }
  EXPECT_TRUE(told);
  std::size_t cancels = 0;
  for (const auto& request : sim.RequestLog()) {
    if (request.target == "/api/cancel/phone") {
      ++cancels;
      EXPECT_NE(request.body.find("platform_id=3"), std::string::npos) << request.body;
      EXPECT_NE(request.body.find("project_id=1002"), std::string::npos) << request.body;
      EXPECT_NE(request.body.find("15550001111"), std::string::npos) << request.body;
    }
  }
  EXPECT_EQ(cancels, 1u);
}

}  // namespace
}  // namespace jiema::ui::testing
