// What the acquisition runs tell the journal: every rented number before its row appears, its polls,
// its code or time-out, and the replies to releases and blacklists.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "fake_numbers.h"
#include "rental/catalogue_reader.h"
#include "rental/journaled_requests.h"
#include "rental/panel_one_run.h"
#include "rental/panel_two_task.h"
#include "rental/row_commands.h"
#include "rental_fixture.h"
#include "window/main_window_handlers.h"

namespace jiema::testing {
namespace {

// Keeps every report; at a rent it also notes how many rows of the rented number's panel showed a
// number (a row appears when its rent is sent and shows its number once the reply is in).
class RecordingJournal : public RentalJournal {
 public:
  struct Rent {
    RentRecord record;
    bool awaited = false;
    int numbersShown = -1;
  };

  void NumberRented(const RentRecord& record, bool awaitWrite) override {
    const int rows = numbersOfPanel ? numbersOfPanel(record.panel) : -1;
    std::lock_guard lock(mutex_);
    rents_.push_back({record, awaitWrite, rows});
  }
  std::uint64_t RentRequested(const RentRecord& request, bool awaitWrite) override {
    const int waiting = rowsWaitingOfPanel ? rowsWaitingOfPanel(request.panel) : -1;
    std::lock_guard lock(mutex_);
    requests_.push_back({request, awaitWrite, waiting});
    return requests_.size();
  }
  void RentReplied(std::uint64_t request) override { Add("replied " + std::to_string(request)); }
  void Polled(std::string_view phone, std::string_view) override { Add("poll " + std::string(phone)); }
  void MessageArrived(std::string_view phone, std::string_view orderId, std::string_view code,
                      std::string_view sms) override {
    Add("message " + std::string(phone) + " " + std::string(orderId) + " " + std::string(code) + " " +
        std::string(sms));
  }
  void TimedOut(std::string_view phone, std::string_view orderId) override {
    Add("timeout " + std::string(phone) + " " + std::string(orderId));
  }
  void ReturnAnswered(Return kind, std::string_view phone, std::string_view reply) override {
    Add((kind == Return::kRelease ? "release " : "blacklist ") + std::string(phone) + " " +
        std::string(reply));
  }

  std::vector<Rent> Rents() const {
    std::lock_guard lock(mutex_);
    return rents_;
  }
  // The rent requests, each with how many rows of its panel waited for the service's reply when it was
  // journaled.
  std::vector<Rent> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  int Count(const std::string& prefix) const {
    int count = 0;
    for (const std::string& event : Events()) {
      count += event.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
  }

  std::function<int(int)> numbersOfPanel;
  std::function<int(int)> rowsWaitingOfPanel;

 private:
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  mutable std::mutex mutex_;
  std::vector<Rent> rents_;
  std::vector<Rent> requests_;
  std::vector<std::string> events_;
};

class JournalHooksTest : public ::testing::Test {
 protected:
  JournalHooksTest()
      : journaled(numbers, journal,
                  [this] { return ProjectNameOfItem(rig.models.two.project.SelectedText()); }),
        rig(journaled, catalogue, 300) {
    numbers.awaiter = &rig.awaiter;
    rig.context.journal = &journal;
    journal.numbersOfPanel = [this](int panel) {
      int shown = 0;
      for (const NumberListModel::Row& row :
           (panel == 1 ? rig.models.one.list : rig.models.two.list).Read().rows) {
        shown += row.cells[kColumnPhone].empty() ? 0 : 1;
      }
      return shown;
    };
    journal.rowsWaitingOfPanel = [this](int panel) {
      int waiting = 0;
      for (const NumberListModel::Row& row :
           (panel == 1 ? rig.models.one.list : rig.models.two.list).Read().rows) {
        waiting += row.cells[kColumnState] == L("等待服务回复…") ? 1 : 0;
      }
      return waiting;
    };
    rig.catalogues.panelOne.Replace({{"P1", "C1"}}, {L("微信--1.5\r\n")}, 0);
    rig.catalogues.panelTwo.Replace({{"7"}}, {L("抖音--0.8\r\n")}, 0);
    rig.catalogues.countries.Replace({{L("美国"), "US"}}, {L("----随机国家----"), L("US----美国\r\n")}, 0);
    rig.models.two.country.Select(1);
  }

  FakeNumbers numbers;
  FakeCatalogue catalogue;
  RecordingJournal journal;
  JournaledNumberRequests journaled;
  RentalRig rig;
};

TEST_F(JournalHooksTest, EachPanelJournalsItsNumbersBeforeTheirRowsAndTheirEnds) {
  const struct {
    int panel;
    void (*click)(RentalContext&);
    int platformId;
    std::string projectId, name, price, country, messagePhone, timeoutPhone, message;
  } cases[] = {
      {1, &OnPanelOneGetNumbers, 10, "P1", L("微信"), "1.5", "C1", "13800001001", "13800001002",
       "501 1234 " + L("你的验证码是1234")},
      {2, &OnPanelTwoGetNumbers, 3, "7", L("抖音"), "0.8", "US", "+15550001003", "+15550001004",
       "503 4321 code 4321"},  // the SMS as the row shows it: the member's value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    TextBoxModel& count = c.panel == 1 ? rig.models.one.count : rig.models.two.count;
    TextBoxModel& polls = c.panel == 1 ? rig.models.one.pollCount : rig.models.two.pollCount;
    count.SetText("2");
    polls.SetText("3");
    rig.models.tab.SetCurrent(c.panel == 1 ? kTabPanelOne : kTabPanelTwo);
    numbers.smsAtPoll[c.messagePhone] = 2;
    const std::size_t before = journal.Rents().size();
    const std::size_t requestsBefore = journal.Requests().size();
    c.click(rig.context);
    ASSERT_TRUE(rig.awaiter.Until([&] { return journal.Count("release " + c.timeoutPhone) == 1; }));
    ASSERT_TRUE(rig.threads.WaitAllEnded(std::chrono::seconds(20)));

    const auto rents = journal.Rents();
    ASSERT_EQ(rents.size(), before + 2);
    for (std::size_t i = before; i < rents.size(); ++i) {
      const RentRecord& record = rents[i].record;
      EXPECT_TRUE(rents[i].awaited);        // a worker thread: written before it goes on
      EXPECT_LT(rents[i].numbersShown, 2);  // its own row did not show it yet
      EXPECT_EQ(record.panel, c.panel);
      EXPECT_EQ(record.platformId, c.platformId);
      EXPECT_EQ(record.projectId, c.projectId);
      EXPECT_EQ(record.projectName, c.name);
      EXPECT_EQ(record.price, c.price);
      EXPECT_EQ(record.country, c.country);
      EXPECT_FALSE(record.orderId.empty());
    }
    // Each rent was on disk before it was sent, while its row waited for the reply, and the reply
    // cleared its trace.
    const auto requests = journal.Requests();
    ASSERT_EQ(requests.size(), requestsBefore + 2);
    for (std::size_t i = requestsBefore; i < requests.size(); ++i) {
      EXPECT_TRUE(requests[i].awaited);
      EXPECT_GE(requests[i].numbersShown, 1);
      EXPECT_EQ(requests[i].record.panel, c.panel);
      EXPECT_EQ(requests[i].record.platformId, c.platformId);
      EXPECT_EQ(requests[i].record.projectId, c.projectId);
      EXPECT_TRUE(requests[i].record.phone.empty());
      EXPECT_EQ(journal.Count("replied " + std::to_string(i + 1)), 1);
    }
    EXPECT_EQ(journal.Count("poll " + c.messagePhone), 2);
    EXPECT_EQ(journal.Count("poll " + c.timeoutPhone), 3);
    EXPECT_EQ(journal.Count("message " + c.messagePhone + " " + c.message), 1);
    EXPECT_EQ(journal.Count("timeout " + c.timeoutPhone), 1);
    EXPECT_EQ(journal.Count("timeout " + c.messagePhone), 0);
  }
}

// A refusal still adds a row to the list but is no rent, so the journal stays empty.
TEST_F(JournalHooksTest, RefusedRentsAreNotJournaledAndRowCommandsKeepTheirReplies) {
  numbers.rentReply = L(R"({"code":500,"message":"无可用号码"})");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(rig.awaiter.Until([&] { return rig.models.one.list.RowCount() == 1; }));
  ASSERT_TRUE(rig.threads.WaitAllEnded(std::chrono::seconds(20)));
  EXPECT_TRUE(journal.Rents().empty());

  // The fake counts a rental only when it hands out a number, so the next one is still
  // 13800001001.
  numbers.rentReply.reset();
  // The high poll count keeps the number in its polling phase while the row command is used.
  rig.models.one.pollCount.SetText("1000");
  OnReleaseAll(rig.context, Panel::kOne);
  ASSERT_TRUE(rig.threads.WaitAllEnded(std::chrono::seconds(20)));  // its stop has been set
  OnPanelOneGetNumbers(rig.context);
  // The first poll shows that the number has been rented and its run is under way.
  ASSERT_TRUE(rig.awaiter.Until([&] { return journal.Count("poll ") >= 1; }));
  rig.models.one.list.SetSelection(0, {0});
  BlacklistRow(rig.context, Panel::kOne);
  // Checked without waiting, so the reply has to be journaled before BlacklistRow returns. The
  // "{}" is the fake's answer, kept unchanged.
  EXPECT_EQ(journal.Count("blacklist 13800001001 {}"), 1);
}

TEST_F(JournalHooksTest, ARentRequestStaysJournaledUnlessTheServiceItselfAnswered) {
  // Only the service's own answer says that nothing was rented; a reply garbled or cut on the way may
  // have followed a rental, so its request is kept as one without reply.
  const struct {
    const char* name;
    std::string reply;
    bool replied;
  } cases[] = {
      {"refusal", L(R"({"code":400,"message":"余额不足","data":null})"), true},
      {"refusal with code 500", L(R"({"code":500,"message":"无可用号码"})"), true},
      {"garbled bytes", "\x9c\x01zq#%<<\x7f", false},
      {"cut short", L(R"({"code":200,"message":"获)"), false},
      {"an error page", "<html><body>502 Bad Gateway</body></html>", false},
  };
  rig.models.one.count.SetText("1");
  int requests = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    numbers.rentReply = c.reply;
    const int repliedBefore = journal.Count("replied ");
    OnPanelOneGetNumbers(rig.context);
    ASSERT_TRUE(
        rig.awaiter.Until([&] { return static_cast<int>(journal.Requests().size()) == requests + 1; }));
    ASSERT_TRUE(rig.threads.WaitAllEnded(std::chrono::seconds(20)));
    ++requests;
    EXPECT_EQ(journal.Count("replied ") - repliedBefore, c.replied ? 1 : 0);
    EXPECT_TRUE(journal.Rents().empty());
  }
}

}  // namespace
}  // namespace jiema::testing
