// What the panels tell the user about their runs and row commands: the end of a run, the counts, the
// SMS text whole, the outcome of a blacklist or release.
#include <gtest/gtest.h>

#include <string>

#include "fake_numbers.h"
#include "panel_runs_fixture.h"
#include "rental/panel_one_run.h"
#include "rental/panel_two_task.h"
#include "rental/poll_loop.h"
#include "rental/row_commands.h"
#include "rental_fixture.h"
#include "service/number_replies.h"
#include "text/reply_text.h"
#include "window/main_window_handlers.h"

namespace jiema::testing {
namespace {

// A run says it has ended once its last task has, whatever the pool's close found: the count of one
// (a plain thread), a pool run whose tasks poll past the monitor's close, a run whose numbers come back.
TEST_F(PanelRunsTest, RunSaysItEndedWhenItsLastTaskEnds) {
  struct Case {
    const char* count;
    const char* polls;
    int smsAt;  // 0: no SMS, the numbers time out
  };
  const Case cases[] = {{"1", "3", 2}, {"3", "4", 3}, {"2", "2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    numbers.smsAtPoll.clear();
    if (c.smsAt > 0) {
      for (int n = 1; n <= 3; ++n) {
        numbers.smsAtPoll["1380000" + std::to_string(1000 + One().RowCount() + n)] = c.smsAt;
      }
    }
    const std::uint64_t endedBefore = rig.run.runsEnded.load();
    rig.models.one.count.SetText(c.count);
    rig.models.one.pollCount.SetText(c.polls);
    OnPanelOneGetNumbers(rig.context);
    EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：运行中......"));
    ASSERT_TRUE(Until([&] {
      return rig.run.UnitsUnderWay(Panel::kOne).load() == 0 && rig.run.runsEnded.load() > endedBefore;
    }));
    EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：运行完毕！"));
    ASSERT_TRUE(AllEnded());
    // No task is left polling once the run says it has ended.
    for (int row = 0; row < One().RowCount(); ++row) {
      EXPECT_NE(One().Cell(row, kColumnState), "") << row;
    }
    ASSERT_TRUE(FinishPanelOneRun(rig.context, std::chrono::seconds(20)));
  }
}

TEST_F(PanelRunsTest, SuccessCountFollowsTheArrivedCodesAndStartsAfreshWithAPoolRun) {
  numbers.smsAtPoll["13800001001"] = 1;
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return rig.models.one.status.Part(kStatusSuccess) == L("成功数量：1"); }));
  ASSERT_TRUE(AllEnded());
  // A pool run resets the counts: two of three numbers get their SMS, one times out.
  numbers.smsAtPoll["13800001002"] = 1;
  numbers.smsAtPoll["13800001003"] = 2;
  rig.models.one.count.SetText("3");
  rig.models.one.pollCount.SetText("2");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return rig.models.one.status.Part(kStatusState) == L("当前状态：运行完毕！"); }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(rig.models.one.status.Part(kStatusSuccess), L("成功数量：2"));
  EXPECT_EQ(rig.models.one.status.Part(kStatusFailure), L("失败数量：1"));
  ASSERT_TRUE(FinishPanelOneRun(rig.context, std::chrono::seconds(20)));
  // Panel two's codes count on, shown on its own bar.
  rig.models.tab.SetCurrent(kTabPanelTwo);
  numbers.smsAtPoll["+15550001005"] = 1;  // the fifth number rented
  StartPanelTwoTasks(rig.context, 1);
  ASSERT_TRUE(Until([&] { return rig.models.two.status.Part(kStatusSuccess) == L("成功数量：3"); }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(rig.run.UnitsUnderWay(Panel::kTwo).load(), 0);
}

// The replies are unescaped before they are read: a quote of the SMS text stands unescaped among the
// reply's own quotes, and the text still reaches its row whole.
TEST_F(PanelRunsTest, PanelOneShowsTheWholeSmsText) {
  struct Case {
    const char* json;  // the reply as the service sends it
    const char* shown;
  };
  const Case cases[] = {
      {R"({"code":200,"message":"获取成功","data":{"code":"1234","message":"他说\"你好\"，验证码1234"}})",
       "他说\"你好\"，验证码1234"},
      {R"({"code":200,"message":"获取成功","data":{"code":"1234","message":"\"1234\" is your code","x":1}})",
       "\"1234\" is your code"},
      {R"({"code":200,"message":"获取成功","data":{"code":"1234","message":"a\\b\/c\u4e2d\tend"}})",
       "a\\b/c中\tend"},
      {R"({"code":200,"message":"获取成功","data":{"code":"1234","message":"say \"x\", \"y\": 1"}})",
       "say \"x\", \"y\": 1"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    numbers.smsReply = UnescapeUnicode(L(c.json));
    numbers.smsAtPoll["1380000" + std::to_string(1001 + row)] = 1;
    OnPanelOneGetNumbers(rig.context);
    ASSERT_TRUE(Until([&] { return One().RowCount() > row && !One().Cell(row, kColumnCode).empty(); }));
    ASSERT_TRUE(AllEnded());
    EXPECT_EQ(One().Cell(row, kColumnCode), "1234");
    EXPECT_EQ(One().Cell(row, kColumnSms), L(c.shown));
    ++row;
  }
}

// Panel two's SMS is the one member of the reply's data object: shown whole, a "}" in it included.
TEST_F(PanelRunsTest, PanelTwoShowsTheWholeSmsText) {
  struct Case {
    const char* json;
    const char* shown;
  };
  const Case cases[] = {
      {R"({"code":200,"message":"4321","msg":"获取成功","data":{"sms":"{4321} 是\"验证码\""}})",
       "{4321} 是\"验证码\""},
      {R"({"message":"4321","data":{"sms":"plain 4321"},"msg":"获取成功"})", "plain 4321"},
      {R"({"message":"4321","data":{"a":"1","b":"2"},"msg":"获取成功"})", "a\":\"1\",\"b\":\"2\""},
  };
  rig.models.tab.SetCurrent(kTabPanelTwo);
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    numbers.smsReply = UnescapeUnicode(L(c.json));
    numbers.smsAtPoll["+1555000" + std::to_string(1001 + row)] = 1;
    StartPanelTwoTasks(rig.context, 1);
    ASSERT_TRUE(Until([&] { return Two().RowCount() > row && !Two().Cell(row, kColumnSms).empty(); }));
    ASSERT_TRUE(AllEnded());
    EXPECT_EQ(Two().Cell(row, kColumnCode), "4321");
    EXPECT_EQ(Two().Cell(row, kColumnSms), L(c.shown));
    EXPECT_TRUE(numbers.Calls("CancelPhone").empty());
    ++row;
  }
}

TEST(QuotedValueAfterTest, EndsAtTheQuoteThatClosesTheValue) {
  struct Case {
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {R"(x":"plain"})", "plain"},
      {R"(x":"a"b"c","next":1})", "a\"b\"c"},
      {R"(x":"a","b")", "a\",\"b"},  // no name and colon follow: still inside the value
      {R"(x":"")", ""},
      {R"(x":"unclosed)", ""},
      {R"(y":"absent")", ""},
      {"x\":\"\xB0\x22\"]", "\xB0\x22"},  // a two-byte character ending in the quote's byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedValueAfter(c.text, "x\":\""), c.value) << c.text;
  }
}

// A blacklist or release says on its panel's bar what it did: sent for the number, or why not.
TEST_F(SlowPollTest, RowCommandsTellWhatTheyDid) {
  rig.models.one.count.SetText("2");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 2 && One().Cell(1, kColumnState) == L("第[1]次"); }));
  struct Case {
    int row;  // -1: none selected
    bool blacklist;
    int platform;
    const char* state;
  };
  const Case cases[] = {
      {-1, true, 0, "当前状态：请先选中要拉黑的号码"},
      {-1, false, 0, "当前状态：请先选中要释放的号码"},
      {0, true, 0, "当前状态：拉黑请求已发送 "},
      {1, false, 0, "当前状态：释放请求已发送 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    rig.models.one.platform.Select(c.platform);
    One().SetSelection(c.row, c.row >= 0 ? std::vector<int>{c.row} : std::vector<int>{});
    // Rents sent together are answered in any order: the row's own number is the one named.
    const std::string phone = c.row >= 0 ? One().Cell(c.row, kColumnPhone) : "";
    RunRowCommand(rig.context, PickRow(rig.context, Panel::kOne), c.blacklist);
    EXPECT_EQ(rig.models.one.status.Part(kStatusState), L(c.state) + phone);
  }
  // A number no longer rented, with no platform chosen: nothing can be sent, and the bar says so.
  rig.models.one.platform.Select(-1);
  One().SetSelection(0, {0});
  RunRowCommand(rig.context, PickRow(rig.context, Panel::kOne), true);
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：未选择平台，号码未发送"));
  StopPanelOnePool(rig.context);
  ASSERT_TRUE(AllEnded());
}

}  // namespace
}  // namespace jiema::testing
