// The count of a "取号" click: what is told, what is asked and what starts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_numbers.h"
#include "rental/panel_one_run.h"
#include "rental/panel_two_task.h"
#include "rental_fixture.h"
#include "window/main_window_handlers.h"
#include "window/rent_count.h"

namespace jiema::testing {
namespace {

class RentCountTest : public ::testing::Test {
 protected:
  RentCountTest() : rig(numbers, catalogue, 300) {
    numbers.awaiter = &rig.awaiter;
    rig.catalogues.panelOne.Replace({{"P1", "C1"}}, {L("微信--1.5\r\n")}, 0);
    rig.catalogues.panelTwo.Replace({{"7"}}, {L("抖音--0.8\r\n")}, 0);
    rig.models.tab.SetCurrent(kTabPanelTwo);
  }

  FakeNumbers numbers;
  FakeCatalogue catalogue;
  RentalRig rig;
};

TEST_F(RentCountTest, TextsThatAreNoCountAreToldAndLargeCountsAsked) {
  const std::string notANumber = L("取号数量必须是 1 到 5 位的数字。");
  struct Case {
    const char* text;
    bool yes;                   // the answer to the question, if one is asked
    std::optional<int> result;  // what the click goes on with
    std::string message;        // what the user is told
    std::string question;       // what the user is asked
  };
  const Case cases[] = {
      {"1", false, 1, "", ""},
      {"50", false, 50, "", ""},
      {"0", false, 0, "", ""},
      {"51", true, 51, "", L("将租用 51 个号码，确定继续吗？")},
      {"51", false, std::nullopt, "", L("将租用 51 个号码，确定继续吗？")},
      {"99999", false, std::nullopt, "", L("将租用 99999 个号码，确定继续吗？")},
      {"100000", true, std::nullopt, notANumber, ""},
      {"34x5", true, std::nullopt, notANumber, ""},
      {"", true, std::nullopt, notANumber, ""},
      {" 5", true, std::nullopt, notANumber, ""},
      {"-5", true, std::nullopt, notANumber, ""},
  };
  for (const Case& c : cases) {
    const std::size_t messagesBefore = rig.ui.Messages().size();
    const std::size_t questionsBefore = rig.ui.Questions().size();
    rig.ui.AnswerQuestions(c.yes);
    EXPECT_EQ(ConfirmRentCount(rig.context, c.text), c.result) << c.text;
    const auto messages = rig.ui.Messages();
    EXPECT_EQ(messages.size() > messagesBefore ? messages.back() : "", c.message) << c.text;
    const auto questions = rig.ui.Questions();
    EXPECT_EQ(questions.size() > questionsBefore ? questions.back() : "", c.question) << c.text;
  }
  EXPECT_TRUE(numbers.Calls().empty());
}

// A No, on either panel, sends nothing and leaves the run as it was.
TEST_F(RentCountTest, NoToTheQuestionRentsNothingOnEitherPanel) {
  rig.ui.AnswerQuestions(false);
  rig.run.StopFlag(Panel::kOne).store(1);
  rig.run.StopFlag(Panel::kTwo).store(1);
  rig.models.one.count.SetText("60");
  OnPanelOneGetNumbers(rig.context);
  rig.models.two.count.SetText("60");
  OnPanelTwoGetNumbers(rig.context);
  EXPECT_EQ(rig.ui.Questions().size(), 2u);
  EXPECT_EQ(rig.run.StopFlag(Panel::kOne).load(), 1);
  EXPECT_EQ(rig.run.StopFlag(Panel::kTwo).load(), 1);
  EXPECT_FALSE(rig.monitor.IsRunning());
  EXPECT_TRUE(rig.threads.WaitAllEnded(std::chrono::seconds(20)));
  EXPECT_TRUE(numbers.Calls().empty());
  EXPECT_EQ(rig.models.one.list.RowCount() + rig.models.two.list.RowCount(), 0);
}

}  // namespace
}  // namespace jiema::testing
