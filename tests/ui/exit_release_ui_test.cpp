// The window of the release at the program's end: how many of panel one's numbers it gives back, how
// many are done, and its "放弃" button, which ends the program where it stands.
#include <wx/app.h>
#include <wx/button.h>

#include "models/number_list_model.h"
#include "rental/release_progress.h"
#include "ui/main_binding.h"
#include "ui/number_list_view.h"
#include "ui/release_progress_dialog.h"
#include "ui_fixture.h"

namespace jiema::ui::testing {
namespace {

using ExitReleaseUiTest = ClientFixture;

// Every release is answered late (the service acts on it all the same).
sim::FaultRule SlowReleases(int ms) {
  sim::FaultRule rule;
  rule.path = "/api/cancel/phone";
  rule.kind = sim::FaultKind::kStall;
  rule.rate = 1.0;
  rule.ms = ms;
  return rule;
}

TEST_F(ExitReleaseUiTest, ProgressWindowFollowsTheCountsAndOnlyGivingUpOrTheEndRemovesIt) {
  ASSERT_TRUE(StartAndLogin());
  ReleaseProgress progress;
  int abandoned = 0;
  auto* dialog = new ReleaseProgressDialog(&Main(), progress, [&] { ++abandoned; });
  EXPECT_EQ(dialog->Message(), Utf8("正在释放 0 个号码…"));
  EXPECT_FALSE(Main().IsEnabled());  // nothing else takes input meanwhile
  const std::pair<int, int> steps[] = {{300, 0}, {300, 1}, {301, 1}, {301, 301}};
  for (const auto& [total, done] : steps) {
    progress.SetTotal(total);
    while (progress.Done() < done) {
      progress.CountOne();
    }
    dialog->ShowProgress();
    EXPECT_EQ(dialog->Message(), Utf8("正在释放 " + std::to_string(total) + " 个号码…"));
    EXPECT_EQ(dialog->Count(), Utf8("已完成 " + std::to_string(done) + " / " + std::to_string(total)));
  }
  EXPECT_FALSE(dialog->Close());  // no close box, and the system's close is refused
  EXPECT_EQ(dialog->abandonButton()->GetLabel(), Utf8("放弃"));
  EXPECT_EQ(abandoned, 0);
  Click(dialog->abandonButton());
  EXPECT_EQ(abandoned, 1);
  dialog->Destroy();
  EXPECT_TRUE(Main().IsEnabled());
}

TEST_F(ExitReleaseUiTest, GivingUpTheReleaseAtTheEndEndsTheProgram) {
  sim.SetSmsSchedule({sim::SmsSchedule::Kind::kNever, 0, 0});
  ASSERT_TRUE(StartAndLogin());
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
  Type(Control<wxTextCtrl>("编辑框线程"), "2");
  Click(Control<wxButton>("按钮取号"));
  NumberListView* list = Control<NumberListView>("超级列表框");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 2 && !list->CellText(1, 2).empty(); }));
  ASSERT_TRUE(PumpUntil([&] { return program->core().models().one.list.RentedCount() == 2; }));
  sim.SetFaults({SlowReleases(4000)});

  EXPECT_FALSE(Main().Close());
  MainBinding* binding = program->binding();
  ASSERT_NE(binding, nullptr);
  ReleaseProgressDialog* dialog = binding->exitProgressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Message(), Utf8("正在释放 2 个号码…"));
  EXPECT_EQ(dialog->Count(), Utf8("已完成 0 / 2"));
  EXPECT_TRUE(ended.empty());
  Click(dialog->abandonButton());
  EXPECT_EQ(ended, std::vector<int>{0});  // the program ends here; the test's goes on to the release's end
  ASSERT_TRUE(PumpUntil(
      [&] {
        MainWindow* main = program->mainWindow();
        return main == nullptr || wxPendingDelete.Member(main);
      },
      std::chrono::seconds(60)));
}

// The window is closed while the specified-number run waits for its rent on the window thread: the
// number that comes back then is given back, and the program ends cleanly.
TEST_F(ExitReleaseUiTest, ClosingDuringTheSpecifiedNumberRunGivesItsNumberBack) {
  sim.SetSmsSchedule({sim::SmsSchedule::Kind::kNever, 0, 0});
  ASSERT_TRUE(StartAndLogin());
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
  // A number the service has: rented once and given back.
  Click(Control<wxButton>("按钮取号"));
  NumberListView* list = Control<NumberListView>("超级列表框");
  ASSERT_TRUE(PumpUntil([&] { return program->core().models().one.list.RentedCount() == 1; }));
  const std::string phone = program->core().models().one.list.Cell(0, kColumnPhone);  // digits
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮释放")));
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 0; }));

  Type(Control<wxTextCtrl>("编辑框指定号码"), phone);
  sim::FaultRule slowRent;
  slowRent.path = "/api/get/phone";
  slowRent.kind = sim::FaultKind::kStall;
  slowRent.rate = 1.0;
  slowRent.ms = 1500;
  sim.SetFaults({slowRent});
  bool closeRefused = false;
  bool rentUnderWay = false;
  wxTheApp->CallAfter([&] {  // handled while the rent is under way
    rentUnderWay = program->core().models().one.list.Cell(0, kColumnState) == ToLocal(Utf8("等待服务回复…"));
    closeRefused = !Main().Close();
  });
  Click(Control<wxButton>("按钮获取指定号码"));  // returns when the run ends
  EXPECT_TRUE(rentUnderWay);
  EXPECT_TRUE(closeRefused);
  ASSERT_TRUE(PumpUntil(
      [&] {
        MainWindow* main = program->mainWindow();
        return main == nullptr || wxPendingDelete.Member(main);
      },
      std::chrono::seconds(60)));
  program.reset();
  const std::vector<sim::OrderRecord> orders = sim.Ledger();
  ASSERT_EQ(orders.size(), 2u);
  for (const sim::OrderRecord& order : orders) {
    EXPECT_EQ(order.phone, phone);
    EXPECT_EQ(order.state, sim::OrderState::kReleased) << order.orderId;
  }
}

// The window is closed while a release-all still waits for the service, longer than the end waits:
// the program ends without marking its run ended and without destroying what that release still uses;
// the release goes on to its answer.
TEST_F(ExitReleaseUiTest, ATaskThatOutlastsTheEndKeepsItsObjectsAndTheRunOpen) {
  sim.SetSmsSchedule({sim::SmsSchedule::Kind::kNever, 0, 0});
  ASSERT_TRUE(StartAndLogin());
  ASSERT_TRUE(ClickAndWait(Control<wxButton>("按钮搜索")));
  Type(Control<wxTextCtrl>("编辑框线程"), "2");
  Click(Control<wxButton>("按钮取号"));
  ASSERT_TRUE(PumpUntil([&] { return program->core().models().one.list.RentedCount() == 2; }));
  sim.SetFaults({SlowReleases(3000)});
  Click(Control<wxButton>("按钮释放"));  // release-all, on a worker, held by the service
  ASSERT_TRUE(PumpUntil([&] { return program->core().models().one.list.RowCount() == 0; }));
  MainBinding* binding = program->binding();
  ASSERT_NE(binding, nullptr);
  binding->SetEndLimit(std::chrono::milliseconds(200));
  EXPECT_FALSE(Main().Close());
  ASSERT_TRUE(PumpUntil(
      [&] {
        MainWindow* main = program->mainWindow();
        return main == nullptr || wxPendingDelete.Member(main);
      },
      std::chrono::seconds(30)));
  EXPECT_FALSE(binding->rentalEnded());
  EXPECT_TRUE(ended.empty());
  program.reset();
  EXPECT_EQ(ended, std::vector<int>{0});
  // The release-all, still running on what was left alive, gets its answers.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::vector<sim::OrderRecord> orders = sim.Ledger();
        return orders.size() == 2 && orders[0].state == sim::OrderState::kReleased &&
               orders[1].state == sim::OrderState::kReleased;
      },
      std::chrono::seconds(30)));
}

}  // namespace
}  // namespace jiema::ui::testing
