// The main window after sign-in, driven through its real controls against the simulated service.
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/notebook.h>

#include "layout_check.h"
#include "ui/layout_table.h"
#include "ui/number_list_view.h"
#include "ui_fixture.h"

namespace jiema::ui::testing {
namespace {

// Each test here begins signed in, with the main window open. List columns are addressed by index:
// 0 is the row's number, 2 the phone number, 3 the state, 4 the code and 5 the message text.
class MainWindowUiTest : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    // A fatal failure in SetUp() makes the framework skip the test body, so the tests may use
    // Main() without checking it.
    ASSERT_TRUE(StartAndLogin());
  }

  NumberListView* List(const char* name) { return Control<NumberListView>(name); }

  // Searches panel one's projects and rents `count` numbers; waits for their rows.
  void RentOnPanelOne(const char* count) {
    // Renting needs a chosen project, so the search comes first and must have filled the list of
    // projects. An ASSERT that fails in this helper ends only the helper; the calling test goes
    // on.
    ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
    ASSERT_GT(Control<wxChoice>("组合框项目选择")->GetCount(), 0u);
    Type(Control<wxTextCtrl>("编辑框线程"), count);
    Click(Control<wxButton>("按钮取号"));
    const int rows = std::stoi(count);
    NumberListView* list = List("超级列表框");
    ASSERT_NE(list, nullptr);
    // Counts all rows of the list, not the new ones, and does not wait for codes. On a second call
    // with "1" the row from the first call satisfies it at once, so a test that rents repeatedly
    // has to wait for its own row.
    ASSERT_TRUE(PumpUntil([list, rows] { return list->GetItemCount() >= rows; }));
  }

  void Select(NumberListView* list, long row) {
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The condition never holds, so this simply handles events for 20 ms and lets the list report
    // the new selection. The result carries no meaning.
    PumpUntil([] { return false; }, std::chrono::milliseconds(20));
  }

  // Sends the command of a popup entry without opening the menu, which would wait for a real user.
  // The index counts from 0 in menu order and is added to the first entry's id.
  void Menu(int index) {
    wxCommandEvent command(wxEVT_MENU, MainWindow::FirstMenuId() + index);
    Main().GetEventHandler()->ProcessEvent(command);
  }

  // Yields an empty string when the clipboard cannot be opened. Close() must follow each
  // successful Open(), or the clipboard stays locked for the next user, the program included.
  static wxString Clipboard() {
    wxTextDataObject data;
    if (wxTheClipboard->Open()) {
      wxTheClipboard->GetData(data);
      wxTheClipboard->Close();
    }
    return data.GetText();
  }
};

TEST_F(MainWindowUiTest, DesignedControlsAreThere) {
  auto* platform = Control<wxChoice>("组合框平台选择");
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->GetCount(), 4u);
  EXPECT_EQ(platform->GetString(0), Utf8("香港 通道一"));
  EXPECT_EQ(platform->GetSelection(), 0);
  EXPECT_TRUE(Control<wxCheckBox>("选择框实卡")->GetValue());
  EXPECT_FALSE(Control<wxCheckBox>("选择框虚拟卡")->GetValue());
  EXPECT_EQ(Control<wxTextCtrl>("编辑框线程")->GetValue(), "1");
  EXPECT_EQ(Control<wxTextCtrl>("编辑框循环次数1")->GetValue(), "100");
  // This box belongs to the design but is hidden: it must exist and be found by name, yet not be
  // shown.
  EXPECT_FALSE(Control<wxTextCtrl>("编辑框1")->IsShown());
  EXPECT_EQ(Main().tabs()->GetPageCount(), 4u);  // the three pages, then "历史记录"
  EXPECT_EQ(Main().tabs()->GetPageText(2), Utf8("充值"));
  NumberListView* list = List("超级列表框1");
  ASSERT_EQ(list->GetColumnCount(), 7);
  wxListItem column;
  // The mask tells GetColumn() which fields to fill in; without the text bit the title checked
  // below would stay empty.
  column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
  list->GetColumn(5, column);
  EXPECT_EQ(column.GetText(), Utf8("短信内容"));
  EXPECT_EQ(Control<wxStatusBar>("状态条1")->GetFieldsCount(), 5);
  EXPECT_EQ(Main().popupMenu()->GetMenuItemCount(), 5u);
}

// The controls are larger than designed (GTK, another font): the fitted layout must show every text
// whole and keep apart what the designer kept apart, also after sign-in filled the texts.
TEST_F(MainWindowUiTest, FittedLayoutClipsNoTextAndOverlapsNothing) {
  ExpectLayoutFits(Main());
}

TEST_F(MainWindowUiTest, CardTypeBoxesExcludeEachOther) {
  auto* real = Control<wxCheckBox>("选择框实卡");
  auto* virt = Control<wxCheckBox>("选择框虚拟卡");
  virt->SetValue(true);  // the user's click toggles the box, then the control reports it
  // SetValue() sends no event of its own, so the report is sent by hand. The other box starts
  // ticked and must be cleared by the handler, while the clicked one keeps its tick.
  wxCommandEvent click(wxEVT_CHECKBOX, virt->GetId());
  click.SetEventObject(virt);
  virt->GetEventHandler()->ProcessEvent(click);
  EXPECT_TRUE(virt->GetValue());
  EXPECT_FALSE(real->GetValue());
}

TEST_F(MainWindowUiTest, RentedNumbersShowTheirCodes) {
  RentOnPanelOne("2");
  NumberListView* list = List("超级列表框");
  // Rows appear before their codes do, so the codes of both rows are awaited separately.
  ASSERT_TRUE(PumpUntil([&] { return !list->CellText(0, 4).empty() && !list->CellText(1, 4).empty(); }));
  EXPECT_EQ(list->CellText(0, 0), "1");
  EXPECT_EQ(list->CellText(1, 0), "2");
  EXPECT_FALSE(list->CellText(0, 2).empty());
  EXPECT_FALSE(list->CellText(0, 5).empty());
  // The code must be part of the message text in the same row, which shows that the two cells
  // belong to one message.
  EXPECT_NE(list->CellText(0, 5).Find(list->CellText(0, 4)), wxNOT_FOUND);
}

// The taskbar flashes for a code only when the user is elsewhere; the sound follows the setting.
TEST_F(MainWindowUiTest, ACodeArrivingWhileTheWindowIsInactiveAsksForAttention) {
  struct Case {
    bool active;
    bool sound;
    std::vector<bool> asks;
  };
  // Each entry in `asks` stands for one request for attention, and its value says whether sound
  // was wanted. An active window expects none, even with the sound on.
  const Case cases[] = {{true, false, {}}, {false, false, {false}}, {false, true, {true}}, {true, true, {}}};
  NumberListView* list = List("超级列表框");
  int rows = 0;
  for (const Case& c : cases) {
    windowActive = c.active;
    Main().SetCodeSound(c.sound);
    attentionAsks.clear();
    RentOnPanelOne("1");
    // Rows from earlier rounds stay in the list, so round n looks at row index n. Waiting for more
    // than `rows` rows keeps it from reading a row that is not there yet.
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() > rows && !list->CellText(rows, 4).empty(); }));
    EXPECT_EQ(attentionAsks, c.asks) << "active " << c.active << ", sound " << c.sound;
    ++rows;
  }
}

TEST_F(MainWindowUiTest, CopyCommandsPutCellsOnClipboard) {
  RentOnPanelOne("1");
  NumberListView* list = List("超级列表框");
  ASSERT_TRUE(PumpUntil([&] { return !list->CellText(0, 4).empty(); }));
  Select(list, 0);
  Menu(1);  // 复制验证码
  EXPECT_EQ(Clipboard(), list->CellText(0, 4));
  EXPECT_EQ(StatusPart("状态条4", 2), Utf8("当前状态：验证码复制成功"));
  Menu(2);  // 复制短信全文本
  EXPECT_EQ(Clipboard(), list->CellText(0, 5));
  Menu(0);  // 复制手机号
  EXPECT_EQ(Clipboard(), list->CellText(0, 2));
  EXPECT_EQ(StatusPart("状态条4", 2), Utf8("当前状态：短信文本复制成功"));
  // The clipboard already holds the phone number from the command before, so the status text is
  // what shows that activating the row did something.
  wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
  activated.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(activated);
  EXPECT_EQ(StatusPart("状态条4", 2), Utf8("当前状态：手机号复制成功"));
}

TEST_F(MainWindowUiTest, PopupBlacklistAndReleaseReachTheirRows) {
  // No message ever arrives, so both numbers stay in their waiting state and can still be
  // blacklisted or released.
  sim.SetSmsSchedule({sim::SmsSchedule::Kind::kNever, 0, 0});
  RentOnPanelOne("2");
  NumberListView* list = List("超级列表框");
  ASSERT_TRUE(PumpUntil([&] { return list->CellText(1, 3).StartsWith(Utf8("第[")); }));
  Select(list, 0);
  // Holds up the first blacklist request for 500 ms, so the repeated choices below fall while it
  // is under way. The log is cleared afterwards so that only requests from here on are counted.
  sim::FaultRule slow;
  slow.path = "/api/black/phone";
  slow.kind = sim::FaultKind::kStall;
  slow.at = {1};
  slow.ms = 500;
  sim.SetFaults({slow});
  sim.ClearRequestLog();
  Menu(3);                               // 拉黑手机号
  Menu(3);                               // chosen again while the first is under way: not sent twice
  Click(Control<wxButton>("按钮拉黑"));  // the button joins the same queue
  ASSERT_TRUE(PumpUntil([&] { return list->CellText(0, 3) == Utf8("拉黑成功"); }));
  // A request that must not happen cannot be waited for, so the test gives it time to show up
  // before counting.
  PumpUntil([] { return false; }, std::chrono::milliseconds(500));  // time for a second one to go out
  int blacklists = 0;
  for (const sim::LoggedRequest& request : sim.RequestLog()) {
    // Compares the start of the target only, so that a query after the path does not matter.
    blacklists += request.target.starts_with("/api/black/phone") ? 1 : 0;
  }
  EXPECT_EQ(blacklists, 1);
  // Selecting a row in code does not by itself guarantee that the others are deselected, so row 0
  // is cleared first; the release must reach row 1 alone.
  list->SetItemState(0, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  Select(list, 1);
  Menu(4);  // 释放手机号
  ASSERT_TRUE(PumpUntil([&] { return list->CellText(1, 3) == Utf8("释放成功"); }));
}

// With no messages coming, only the release itself can empty the list, and the rows must go
// without any of them being selected.
TEST_F(MainWindowUiTest, ReleaseAllEmptiesTheList) {
  sim.SetSmsSchedule({sim::SmsSchedule::Kind::kNever, 0, 0});
  RentOnPanelOne("2");
  NumberListView* list = List("超级列表框");
  ASSERT_NE(list, nullptr);
  Click(Control<wxButton>("按钮释放"));
  ASSERT_TRUE(PumpUntil([list] { return list->GetItemCount() == 0; }));
}

TEST_F(MainWindowUiTest, PanelTwoLoadsItsListsWhenOpenedAndRents) {
  Main().tabs()->SetSelection(1);  // reports the page change as a click on the tab does
  auto* projects = Control<wxChoice>("组合框项目选择1");
  auto* countries = Control<wxChoice>("组合框国家选择1");
  // Entry 0 of the countries is the random choice, so more than one entry is required as the sign
  // that real countries have been loaded.
  ASSERT_TRUE(PumpUntil([&] { return projects->GetCount() > 0 && countries->GetCount() > 1; }));
  EXPECT_EQ(countries->GetString(0), Utf8("----随机国家----"));
  // Rents without a search and without typing a count, and expects exactly one row.
  Click(Control<wxButton>("按钮取号1"));
  NumberListView* list = List("超级列表框1");
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1 && !list->CellText(0, 4).empty(); }));
}

TEST_F(MainWindowUiTest, RechargeThenBalanceRefreshOnClick) {
  Main().tabs()->SetSelection(2);
  Type(Control<wxTextCtrl>("编辑框卡密"), "JM-DEMO-0001-A7K2");
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮充值")));
  EXPECT_TRUE(HasMessage("充值成功"));
  // Both bars: the other one would show a balance that is no more. The used key is gone from the box.
  ASSERT_TRUE(PumpUntil([&] { return StatusPart("状态条4", 1) == Utf8("余额:150.00"); }));
  EXPECT_EQ(StatusPart("状态条1", 1), Utf8("余额:150.00"));
  EXPECT_EQ(Control<wxTextCtrl>("编辑框卡密")->GetValue(), "");
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  auto* bar = Control<wxStatusBar>("状态条1");
  press.SetEventObject(bar);
  bar->GetEventHandler()->ProcessEvent(press);
  ASSERT_TRUE(PumpUntil([&] { return StatusPart("状态条1", 1) == Utf8("余额:150.00"); }));
  Click(Control<wxButton>("按钮打开卡密网址"));
  Click(Control<wxButton>("按钮添加客服"));
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], "http://shop.example/cards");
  EXPECT_EQ(urls[1], "http://support.example/chat");
  EXPECT_FALSE(HasMessage("无法打开浏览器，请复制以下网址到浏览器中打开：\nhttp://shop.example/cards"));
  // No browser: the user is told, and given the address to copy.
  browserOpens = false;
  Click(Control<wxButton>("按钮打开卡密网址"));
  EXPECT_TRUE(HasMessage("无法打开浏览器，请复制以下网址到浏览器中打开：\nhttp://shop.example/cards"));
}

}  // namespace
}  // namespace jiema::ui::testing
