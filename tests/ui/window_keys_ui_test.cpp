// The main window under the keyboard: where the focus goes, what Enter presses, which row the menu
// acts on, what the count boxes turn away, and what the status bars say after runs and commands.
#include <set>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/notebook.h>

#include "ui/number_list_view.h"
#include "ui_fixture.h"

namespace jiema::ui::testing {
namespace {

constexpr const char* kGiveUpButtons[] = {"按钮拉黑", "按钮释放", "按钮拉黑1", "按钮释放1"};

class WindowKeysUiTest : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    ASSERT_TRUE(StartAndLogin());
  }

  NumberListView* List(const char* name) { return Control<NumberListView>(name); }

  void ShowPage(int page) {
    Main().tabs()->SetSelection(static_cast<std::size_t>(page));
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  }

  bool FocusIs(const char* name) {
    wxWindow* control = Control<wxWindow>(name);
    return PumpUntil([control] { return wxWindow::FindFocus() == control; }, std::chrono::seconds(2));
  }

  // Enter as the keyboard reports it to the window, with the focus where it is.
  void PressEnter() {
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(wxWindow::FindFocus());
    Main().GetEventHandler()->ProcessEvent(enter);
  }

  // A key typed into a box as the toolkit reports it before the box takes it.
  static void TypeKey(wxWindow* box, wxChar key) {
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_keyCode = key;
    typed.m_uniChar = key;
    typed.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(typed);
  }

  int RequestsTo(std::string_view path) {
    int count = 0;
    for (const sim::LoggedRequest& request : sim.RequestLog()) {
      count += request.target.starts_with(path) ? 1 : 0;
    }
    return count;
  }

  void RentOnPanelOne(const char* count) {
    ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
    Type(Control<wxTextCtrl>("编辑框线程"), count);
    Click(Control<wxButton>("按钮取号"));
    NumberListView* list = List("超级列表框");
    const int rows = std::stoi(count);
    ASSERT_TRUE(PumpUntil([list, rows] { return list->GetItemCount() >= rows; }));
  }

  static wxString Clipboard() {
    wxTextDataObject data;
    if (wxTheClipboard->Open()) {
      wxTheClipboard->GetData(data);
      wxTheClipboard->Close();
    }
    return data.GetText();
  }
};

// Each page opens in its box; Tab and Shift+Tab from any control of the page never land on a button
// that gives numbers up. (GTK does not report the focus in a combo box: those steps are not seen.)
TEST_F(WindowKeysUiTest, TabNeverReachesTheButtonsThatGiveNumbersUp) {
  const char* first[] = {"编辑框关键字", "编辑框项目关键字1", "编辑框卡密"};
  std::set<wxWindow*> giveUp;
  for (const char* name : kGiveUpButtons) {
    giveUp.insert(Control<wxWindow>(name));
    EXPECT_FALSE(Control<wxWindow>(name)->AcceptsFocusFromKeyboard()) << name;
  }
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    ShowPage(page);
    ASSERT_TRUE(FocusIs(first[page]));
    int seen = 0;
    for (wxWindow* from : Main().tabs()->GetPage(static_cast<std::size_t>(page))->GetChildren()) {
      if (!from->AcceptsFocusFromKeyboard() || dynamic_cast<wxChoice*>(from) != nullptr) {
        continue;
      }
      for (const int direction : {wxNavigationKeyEvent::IsForward, wxNavigationKeyEvent::IsBackward}) {
        from->SetFocus();
        if (!FocusIs(from->GetName().utf8_str())) {
          continue;  // a control GTK does not report focused
        }
        from->Navigate(direction);
        PumpUntil([] { return false; }, std::chrono::milliseconds(5));
        wxWindow* focus = wxWindow::FindFocus();
        EXPECT_EQ(giveUp.count(focus), 0u) << "from " << from->GetName() << " to " << focus->GetName();
        seen += focus != nullptr ? 1 : 0;
      }
    }
    EXPECT_GT(seen, 3);
  }
}

// A button greyed out while its request runs hands the focus to the page's box, not to its neighbour
// ("全部释放" beside panel two's "取号", "实卡" beside "搜索"), and takes it back when it returns.
TEST_F(WindowKeysUiTest, AGreyedOutButtonLendsTheFocusToThePagesBox) {
  struct Case {
    int page;
    const char* button;
    const char* box;
  };
  const Case cases[] = {{0, "按钮搜索", "编辑框关键字"}, {1, "按钮取号1", "编辑框项目关键字1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ShowPage(c.page);
    if (c.page == 1) {
      auto* projects = Control<wxChoice>("组合框项目选择1");
      ASSERT_TRUE(PumpUntil([&] { return projects->GetCount() > 0; }));
    }
    auto* button = Control<wxButton>(c.button);
    button->SetFocus();
    ASSERT_TRUE(FocusIs(c.button));
    Click(button);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(wxWindow::FindFocus(), Control<wxWindow>(c.box));
    ASSERT_TRUE(PumpUntil([&] { return button->IsEnabled(); }));
    EXPECT_TRUE(FocusIs(c.button));
  }
}

// Enter presses the page's button from its boxes: "搜索" on panel one, "充值" once the card-key box
// holds a key. It never releases or blacklists, whatever box the focus is in.
TEST_F(WindowKeysUiTest, EnterPressesThePagesButtonOnly) {
  sim.SetSmsSchedule({sim::SmsSchedule::Kind::kNever, 0, 0});
  ShowPage(0);
  ASSERT_TRUE(FocusIs("编辑框关键字"));
  sim.ClearRequestLog();
  PressEnter();
  auto* projects = Control<wxChoice>("组合框项目选择");
  ASSERT_NE(projects, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return projects->GetCount() > 0; }));
  EXPECT_EQ(RequestsTo("/api/project"), 1);
  RentOnPanelOne("2");
  for (const char* box : {"编辑框循环次数", "编辑框线程", "编辑框指定号码", "编辑框关键字"}) {
    Control<wxWindow>(box)->SetFocus();
    ASSERT_TRUE(FocusIs(box));
    PressEnter();
    ASSERT_TRUE(PumpUntil([&] { return Control<wxButton>("按钮搜索")->IsEnabled(); }));
  }
  EXPECT_EQ(List("超级列表框")->GetItemCount(), 2);
  EXPECT_EQ(RequestsTo("/api/cancel/phone") + RequestsTo("/api/black/phone"), 0);

  ShowPage(2);
  ASSERT_TRUE(FocusIs("编辑框卡密"));
  sim.ClearRequestLog();
  PressEnter();  // no key: nothing to recharge with
  PumpUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(RequestsTo("/api/recharge"), 0);
  Type(Control<wxTextCtrl>("编辑框卡密"), "JM-DEMO-0001-A7K2");
  PressEnter();
  ASSERT_TRUE(PumpUntil([&] { return HasMessage("充值成功"); }));
  EXPECT_EQ(RequestsTo("/api/recharge"), 1);
  EXPECT_EQ(Control<wxTextCtrl>("编辑框卡密")->GetValue(), "");
}

// The menu acts on the row the right button clicked, not on the row that had the focus.
TEST_F(WindowKeysUiTest, TheMenuActsOnTheRowClicked) {
  RentOnPanelOne("2");
  NumberListView* list = List("超级列表框");
  ASSERT_TRUE(PumpUntil([&] { return !list->CellText(0, 4).empty() && !list->CellText(1, 4).empty(); }));
  list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  for (const long clicked : {1L, 0L}) {
    wxListEvent rightClick(wxEVT_LIST_ITEM_RIGHT_CLICK, list->GetId());
    rightClick.SetEventObject(list);
    rightClick.m_itemIndex = clicked;
    list->GetEventHandler()->ProcessEvent(rightClick);
    wxCommandEvent copyCode(wxEVT_MENU, MainWindow::FirstMenuId() + 1);
    Main().GetEventHandler()->ProcessEvent(copyCode);
    EXPECT_EQ(Clipboard(), list->CellText(clicked, 4)) << clicked;
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
  }
}

// Count boxes take digits only, five at most; what they turn away is said on their panel's bar.
TEST_F(WindowKeysUiTest, CountBoxesSayWhatTheyTurnAway) {
  struct Case {
    const char* box;
    const char* bar;
    const char* typed;  // pasted whole
    const char* kept;
    const char* said;
  };
  const Case cases[] = {
      {"编辑框线程", "状态条4", "123456", "12345", "当前状态：取号数量最多 5 位数字，多出的数字未输入"},
      {"编辑框循环次数", "状态条4", "abc", "", "当前状态：循环次数只能填写数字"},
      {"编辑框循环次数", "状态条4", "2a0", "20", "当前状态：循环次数只能填写数字"},
      {"编辑框数量", "状态条4", "x", "", "当前状态：数量只能填写数字"},
      {"编辑框线程1", "状态条1", "1 0", "10", "当前状态：取号数量只能填写数字"},
      {"编辑框循环次数1", "状态条1", "9999999", "99999", "当前状态：循环次数最多 5 位数字，多出的数字未输入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto* box = Control<wxTextCtrl>(c.box);
    Type(box, c.typed);
    EXPECT_EQ(box->GetValue(), Utf8(c.kept));
    EXPECT_EQ(StatusPart(c.bar, 2), Utf8(c.said));
  }
  // Typed key by key: a letter and a sixth digit are refused as they come.
  auto* count = Control<wxTextCtrl>("编辑框线程");
  Type(count, "12345");
  count->SetInsertionPointEnd();
  Control<wxStatusBar>("状态条4")->SetStatusText("", 2);
  TypeKey(count, '6');
  EXPECT_EQ(StatusPart("状态条4", 2), Utf8("当前状态：取号数量最多 5 位数字，多出的数字未输入"));
  TypeKey(count, 'a');
  EXPECT_EQ(StatusPart("状态条4", 2), Utf8("当前状态：取号数量只能填写数字"));
  EXPECT_EQ(count->GetValue(), "12345");
}

// A run ends with "运行完毕！", its codes counted and the balance fetched anew; "拉黑" with no row chosen
// says so.
TEST_F(WindowKeysUiTest, StatusBarTellsTheEndOfARunAndOfACommand) {
  EXPECT_EQ(StatusPart("状态条4", 1), Utf8("余额:100.00 点击刷新"));
  RentOnPanelOne("2");
  EXPECT_EQ(StatusPart("状态条4", 2), Utf8("当前状态：运行中......"));
  ASSERT_TRUE(PumpUntil([&] { return StatusPart("状态条4", 2) == Utf8("当前状态：运行完毕！"); }));
  EXPECT_EQ(StatusPart("状态条4", 3), Utf8("成功数量：2"));
  // The service charged the two numbers: both bars show what is left.
  ASSERT_TRUE(PumpUntil([&] { return !StatusPart("状态条4", 1).Contains(Utf8("点击刷新")); }));
  EXPECT_NE(StatusPart("状态条4", 1), Utf8("余额:100.00"));
  EXPECT_EQ(StatusPart("状态条1", 1), StatusPart("状态条4", 1));
  Click(Control<wxButton>("按钮拉黑"));
  ASSERT_TRUE(PumpUntil([&] { return StatusPart("状态条4", 2) == Utf8("当前状态：请先选中要拉黑的号码"); }));
}

}  // namespace
}  // namespace jiema::ui::testing
