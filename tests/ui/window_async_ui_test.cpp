// The main window while the service is slow: the window thread keeps handling events, each action's
// own control is greyed out until it ends, large counts ask first and closing gives the numbers back
// behind a progress box. The longest pause of the window thread per action is printed (a figure, not
// a limit: the machine may be busy).
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/notebook.h>

#include "models/number_list_model.h"
#include "models/panel_models.h"
#include "ui/main_binding.h"
#include "ui/number_list_view.h"
#include "ui_fixture.h"

namespace jiema::ui::testing {
namespace {

using std::chrono::milliseconds;

// The first request to `path` is answered after `ms`.
sim::FaultRule SlowFirst(const char* path, int ms = 3000) {
  sim::FaultRule rule;
  rule.path = path;
  rule.kind = sim::FaultKind::kStall;
  rule.at = {1};
  rule.ms = ms;
  return rule;
}

int RequestsTo(const sim::Simulator& sim, const char* path) {
  int count = 0;
  for (const sim::LoggedRequest& request : sim.RequestLog()) {
    count += request.target.starts_with(path) ? 1 : 0;
  }
  return count;
}

using WindowAsyncUiTest = ClientFixture;

TEST_F(WindowAsyncUiTest, WindowThreadKeepsHandlingEventsWhileTheServiceIsSlow) {
  sim.SetFaults({SlowFirst("/api/version/check")});
  MakeProgram();
  WindowPause pause;
  InNextModal([&] {
    wxWindow* login = TopWindow("LoginWindow");
    Type(ControlOf<wxTextCtrl>(login, "编辑框1"), "demo");
    Type(ControlOf<wxTextCtrl>(login, "编辑框2"), "demo123");
    pause = LongestPauseDuring([login] { ClickAndWait(ControlOf<wxButton>(login, "按钮1")); });
  });
  ASSERT_TRUE(program->Start());
  ReportPause("login, service 3 s slow", pause);

  sim.SetFaults({SlowFirst("/api/project")});
  bool done = false;
  pause = LongestPauseDuring([&] { done = ClickAndWait(Control<wxButton>("按钮搜索")); });
  ReportPause("search, service 3 s slow", pause);
  ASSERT_TRUE(done);
  EXPECT_GT(Control<wxChoice>("组合框项目选择")->GetCount(), 0u);

  Main().tabs()->SetSelection(2);
  Type(Control<wxTextCtrl>("编辑框卡密"), "JM-DEMO-0001-A7K2");
  sim.SetFaults({SlowFirst("/api/recharge")});
  pause = LongestPauseDuring([&] { done = ClickAndWait(Control<wxButton>("按钮充值")); });
  ReportPause("recharge, service 3 s slow", pause);
  ASSERT_TRUE(done);
  EXPECT_TRUE(HasMessage("充值成功"));

  Main().tabs()->SetSelection(0);
  NumberListModel& list = program->core().models().one.list;
  for (int i = 0; i < 300; ++i) {
    NumberRowCells cells;
    cells[kColumnPhone] = std::to_string(85260000000LL + i);
    // Rented rows, as a run leaves them: release-all gives back only numbers the rows still hold.
    list.SetRental(list.AppendRow(std::move(cells)), {"1", 1});
  }
  sim.ClearRequestLog();
  sim.SetFaults({SlowFirst("/api/cancel/phone")});
  pause = LongestPauseDuring(
      [&] { done = ClickAndWait(Control<wxButton>("按钮释放"), std::chrono::seconds(60)); });
  ReportPause("release-all of 300 rows, first release 3 s slow", pause);
  ASSERT_TRUE(done);
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(RequestsTo(sim, "/api/cancel/phone"), 300);
}

// While an action's request is under way its button is greyed out and nothing else is held up.
TEST_F(WindowAsyncUiTest, TheOwnButtonIsGreyedOutWhileItsRequestRuns) {
  ASSERT_TRUE(StartAndLogin());
  sim.ClearRequestLog();
  sim.SetFaults({SlowFirst("/api/project", 1000)});
  auto* search = Control<wxButton>("按钮搜索");
  Click(search);
  EXPECT_FALSE(search->IsEnabled());
  Click(search);  // ignored while greyed out
  Main().tabs()->SetSelection(2);
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮添加客服")));
  EXPECT_EQ(urls.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return search->IsEnabled(); }));
  EXPECT_GT(Control<wxChoice>("组合框项目选择")->GetCount(), 0u);
  EXPECT_EQ(RequestsTo(sim, "/api/project"), 1);
}

// The specified-number run stays on the window thread; its requests go out while the window pumps.
TEST_F(WindowAsyncUiTest, SpecifiedNumberRunKeepsTheWindowHandlingEvents) {
  ASSERT_TRUE(StartAndLogin());
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
  Type(Control<wxTextCtrl>("编辑框指定号码"), "85260000001");
  sim.SetFaults({SlowFirst("/api/get/phone", 1000)});
  const WindowPause pause =
      LongestPauseDuring([&] { Click(Control<wxButton>("按钮获取指定号码")); });  // returns when the run ends
  ReportPause("specified-number run, rent 1 s slow", pause);
  NumberListView* list = Control<NumberListView>("超级列表框");
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_FALSE(list->CellText(0, 2).empty());
}

TEST_F(WindowAsyncUiTest, CountBoxesKeepDigitsAndLargeCountsAskFirst) {
  ASSERT_TRUE(StartAndLogin());
  auto* one = Control<wxTextCtrl>("编辑框线程");
  const std::pair<const char*, const char*> pastes[] = {{"4x5", "45"}, {"1234567", "12345"}, {"a", ""}};
  for (const auto& [pasted, kept] : pastes) {
    Type(one, pasted);  // a paste replaces the text the same way
    EXPECT_EQ(one->GetValue(), kept) << pasted;
    EXPECT_EQ(program->core().models().one.count.Text(), kept) << pasted;
  }
  Click(Control<wxButton>("按钮取号"));  // empty: told, nothing rented
  EXPECT_TRUE(PumpUntil([&] { return HasMessage("取号数量必须是 1 到 5 位的数字。"); }));

  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
  answerYes = false;
  Type(one, "60");
  Click(Control<wxButton>("按钮取号"));
  Main().tabs()->SetSelection(1);
  wxChoice* projects = Control<wxChoice>("组合框项目选择1");
  ASSERT_NE(projects, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return projects->GetCount() > 0; }));
  Type(Control<wxTextCtrl>("编辑框线程1"), "60");
  Click(Control<wxButton>("按钮取号1"));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], Utf8("将租用 60 个号码，确定继续吗？"));
  PumpUntil([] { return false; }, milliseconds(300));
  EXPECT_EQ(Control<NumberListView>("超级列表框")->GetItemCount(), 0);
  EXPECT_EQ(Control<NumberListView>("超级列表框1")->GetItemCount(), 0);
}

TEST_F(WindowAsyncUiTest, ClosingGivesTheNumbersBackBehindAProgressBox) {
  sim.SetSmsSchedule({sim::SmsSchedule::Kind::kNever, 0, 0});
  ASSERT_TRUE(StartAndLogin());
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
  Type(Control<wxTextCtrl>("编辑框线程"), "2");
  Click(Control<wxButton>("按钮取号"));
  NumberListView* list = Control<NumberListView>("超级列表框");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 2; }));
  sim.SetFaults({SlowFirst("/api/cancel/phone", 1000)});
  EXPECT_FALSE(Main().Close());  // the window stays while the numbers are given back
  ASSERT_NE(program->binding(), nullptr);
  EXPECT_TRUE(program->binding()->releasingAtExit());
  EXPECT_FALSE(Main().Close());  // a second close cannot cut the release short
  ASSERT_TRUE(PumpUntil([&] {
    MainWindow* main = program->mainWindow();
    return main == nullptr || wxPendingDelete.Member(main);  // destroyed, or about to be
  }));
  int released = 0;
  for (const sim::OrderRecord& order : sim.Ledger()) {
    released += order.state == sim::OrderState::kReleased ? 1 : 0;
  }
  EXPECT_EQ(released, 2);
}

}  // namespace
}  // namespace jiema::ui::testing
