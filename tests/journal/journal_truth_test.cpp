// What the journal tells whatever order its reports come in, how it says that it cannot keep the
// record, and how a run's liveness is told from the journal file itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "journal/history.h"
#include "journal/journal_schema.h"
#include "journal/journal_session.h"
#include "journal/journal_store.h"
#include "journal_fixture.h"
#include "platform/file_slot_lock.h"
#include "rental/journaled_requests.h"
#include "rental/rental_ports.h"
#include "support/quiet_rental.h"
#include "text/cp936.h"

namespace jiema::testing {
namespace {

using journal::JournalSession;
using journal::JournalStore;
using journal::RentalRow;
using Return = RentalJournal::Return;

using JournalTruthTest = JournalFolder;

// One rental's reports, in the order the writer sees them.
enum class Event {
  kMessage,
  kReleased,
  kReleaseRefused,
  kReleaseUnanswered,
  kReleaseNoReply,  // one attempt of a release met no reply; its retries go on
  kBlacklisted,
  kTimedOut
};

void Apply(JournalStore& store, Event event) {
  switch (event) {
    case Event::kMessage:
      store.MessageArrived("me", "100", "o1", "5678", "code 5678");
      break;
    case Event::kReleased:
      store.ReturnAnswered("me", Return::kRelease, "100", "{released}");
      store.ReleaseEnded("me", "100", "exit", "released", 1, true, "{released}");
      break;
    case Event::kReleaseRefused:
      store.ReleaseEnded("me", "100", "release_all", "refused", 1, true, "{finished}");
      break;
    case Event::kReleaseUnanswered:
      store.ReleaseEnded("me", "100", "exit", "gave_up", 4, false, "");
      break;
    case Event::kReleaseNoReply:
      store.ReturnAnswered("me", Return::kRelease, "100", "");
      break;
    case Event::kBlacklisted:
      store.ReturnAnswered("me", Return::kBlacklist, "100", "{blacklisted}");
      break;
    case Event::kTimedOut:
      store.TimedOut("me", "100", "o1");
      break;
  }
}

TEST_F(JournalTruthTest, TheStateAndWhatCameAfterDoNotDependOnTheOrderOfTheReports) {
  const struct {
    std::vector<Event> events;
    const char* state;
    const char* after;
    bool code;
    bool stillRented = false;
  } cases[] = {
      {{Event::kMessage, Event::kReleaseRefused}, "已收到", "释放被拒", true},
      {{Event::kMessage, Event::kReleased}, "已收到", "已释放", true},
      {{Event::kReleased, Event::kMessage}, "已收到", "已释放", true},  // the release's reply came first
      {{Event::kReleaseUnanswered, Event::kMessage}, "已收到", "释放无回复", true},
      {{Event::kMessage, Event::kBlacklisted}, "已收到", "已拉黑", true},
      {{Event::kBlacklisted, Event::kMessage}, "已收到", "已拉黑", true},
      {{Event::kMessage, Event::kTimedOut}, "已收到", "", true},
      {{Event::kBlacklisted, Event::kReleaseRefused}, "拉黑成功", "已拉黑", false},
      {{Event::kReleaseRefused, Event::kBlacklisted}, "拉黑成功", "已拉黑", false},
      {{Event::kBlacklisted, Event::kReleased}, "拉黑成功", "已拉黑", false},
      {{Event::kReleaseRefused}, "未释放", "释放被拒", false, true},
      {{Event::kReleaseUnanswered}, "释放无回复", "释放无回复", false, true},
      {{Event::kTimedOut, Event::kReleased}, "已超时释放", "已释放", false},
      // A number the service gave back stays given back: a later release of it is refused or unanswered
      // because it is gone, and says nothing about where the number is.
      {{Event::kReleased, Event::kReleaseRefused}, "释放成功", "已释放", false},
      {{Event::kReleased, Event::kReleaseUnanswered}, "释放成功", "已释放", false},
      {{Event::kReleased, Event::kReleaseNoReply}, "释放成功", "已释放", false},
      {{Event::kReleaseRefused, Event::kReleased}, "释放成功", "已释放", false},
      {{Event::kReleaseUnanswered, Event::kReleased}, "释放成功", "已释放", false},
      {{Event::kMessage, Event::kReleased, Event::kReleaseRefused}, "已收到", "已释放", true},
      {{Event::kMessage, Event::kReleased, Event::kReleaseUnanswered}, "已收到", "已释放", true},
      {{Event::kTimedOut, Event::kReleased, Event::kReleaseRefused}, "已超时释放", "已释放", false},
      {{Event::kTimedOut, Event::kReleased, Event::kReleaseNoReply}, "已超时释放", "已释放", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    JournalStore store;
    const std::filesystem::path file = Folder() / ("case-" + std::to_string(n++) + ".db");
    ASSERT_TRUE(store.Open(file.string()));
    ASSERT_GT(store.AddRental(store.BeginRun("me", 0), "me", Rent("100", "o1")), 0);
    for (const Event event : c.events) {
      Apply(store, event);
    }
    const std::vector<RentalRow> rows = store.History({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(journal::StateText(rows[0]), c.state);
    EXPECT_EQ(journal::AfterText(rows[0]), c.after);
    EXPECT_EQ(rows[0].code, c.code ? "5678" : "");
    EXPECT_EQ(rows[0].sms, c.code ? "code 5678" : "");
    journal::HistoryFilter stillRented;
    stillRented.stillRented = true;
    EXPECT_EQ(store.History(stillRented).size(), c.stillRented ? 1u : 0u);
  }
}

TEST_F(JournalTruthTest, ARentReportedAfterTheRunsEndBelongsToThatRunAndIsShownLeftRented) {
  JournalSession session(Folder());
  ASSERT_TRUE(session.Opened());
  session.BeginRun("me");
  session.writer().NumberRented(Rent("100", "o1"), true);
  session.EndRun();
  session.writer().NumberRented(Rent("101", "o2"), true);  // a late rent reply
  const std::vector<RentalRow> rows = session.History({});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].runId, rows[1].runId);
  EXPECT_NE(rows[0].runId, 0);
  EXPECT_EQ(journal::StateText(rows[0]), "未释放");
  EXPECT_EQ(session.writer().Problem(), "");
}

TEST_F(JournalTruthTest, AReportThatCannotBeWrittenIsToldOnceAndTakesNoOtherReportWithIt) {
  JournalSession session(Folder());
  ASSERT_TRUE(session.Opened());
  std::vector<std::string> told;
  session.writer().OnProblem([&told](const std::string& why) { told.push_back(why); });
  session.BeginRun("me");
  for (int i = 0; i < 2; ++i) {
    session.writer().NumberRented(Rent("10" + std::to_string(i), "o"), false);
    // A rental of a run that does not exist breaks the foreign key: it cannot be written.
    session.writer().Submit([](JournalStore& store) { store.AddRental(987654, "me", Rent("999", "x")); },
                            false);
  }
  session.writer().Flush();
  EXPECT_EQ(session.History({}).size(), 2u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("FOREIGN KEY"), std::string::npos) << told[0];
}

TEST_F(JournalTruthTest, AJournalThatCannotBeOpenedSaysWhy) {
  {
    JournalStore store;
    ASSERT_TRUE(store.Open(File()));
  }
  {
    journal::Database db;
    ASSERT_TRUE(db.Open(File()));
    ASSERT_TRUE(db.Execute("PRAGMA user_version = 99"));
  }
  JournalSession newer(Folder());
  EXPECT_FALSE(newer.Opened());
  std::vector<std::string> told;
  newer.writer().OnProblem([&told](const std::string& why) { told.push_back(why); });
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("newer version"), std::string::npos) << told[0];
  newer.BeginRun("me");
  newer.writer().NumberRented(Rent("100", "o1"), true);  // dropped, and nobody waits for ever
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(JournalTruthTest, TwoProcessesOpeningAnOldJournalAtOnceBothMigrateIt) {
  for (int round = 0; round < 20; ++round) {
    const std::string file = (Folder() / ("old-" + std::to_string(round) + ".db")).string();
    {
      JournalStore store;
      ASSERT_TRUE(store.Open(file));
    }
    {
      // Version 1: the second step's indexes are not there yet.
      journal::Database db;
      ASSERT_TRUE(db.Open(file));
      ASSERT_TRUE(
          db.Execute("DROP INDEX rentals_by_project; DROP INDEX rentals_by_day; PRAGMA user_version = 1"));
    }
    bool opened[2] = {false, false};
    std::thread first([&] { opened[0] = JournalStore().Open(file); });
    std::thread second([&] { opened[1] = JournalStore().Open(file); });
    first.join();
    second.join();
    EXPECT_TRUE(opened[0] && opened[1]) << round;
  }
}

TEST_F(JournalTruthTest, SlotLocksBelongToTheFileWhateverPathReachesIt) {
  {
    JournalStore store;
    ASSERT_TRUE(store.Open(File()));
  }
  std::filesystem::path link = Folder() / "link";
  std::error_code noLinks;
  std::filesystem::create_directory_symlink(Folder(), link, noLinks);
  if (noLinks) {
    link = Folder() / "." / ".";  // a system without links: another spelling of the same folder
  }
  FileSlotLocks holder(File());
  ASSERT_TRUE(holder.Opened());
  ASSERT_EQ(holder.TryLock(3), SlotClaim::kHeld);
  {
    FileSlotLocks other((link / "jiema-journal.db").string());
    ASSERT_TRUE(other.Opened());
    EXPECT_EQ(other.TryLock(3), SlotClaim::kBusy);
    EXPECT_EQ(other.TryLock(4), SlotClaim::kHeld);
    // The journal is read and written as usual beside the locks.
    JournalStore store;
    ASSERT_TRUE(store.Open(File()));
    EXPECT_GT(store.AddRental(store.BeginRun("me", 3), "me", Rent("100", "o1")), 0);
  }
  FileSlotLocks after((link / "." / "jiema-journal.db").string());
  EXPECT_EQ(after.TryLock(4), SlotClaim::kHeld);  // released with the object that held it
  EXPECT_EQ(after.TryLock(3), SlotClaim::kBusy);
  EXPECT_EQ(FileSlotLocks((Folder() / "missing.db").string()).TryLock(0), SlotClaim::kUnavailable);
}

// Answers every release with success, and records which were sent.
class AnsweringNumbers : public UnansweredNumbers {
 public:
  StatusReply Send(const NumberRequest& request) override {
    if (request.op != NumberOp::kCancelPhone) {
      return {};
    }
    const std::string_view phone = request.phone;
    sent.push_back(std::string(phone) + "/" + std::string(request.projectId) + "/" +
                   std::to_string(request.selector));
    // The service answers in its code page.
    return TextReply(phone == "refused" ? R"({"code":400,"message":"order finished"})"
                                        : Utf8ToCp936(R"({"code":200,"message":"释放成功"})"));
  }
  std::vector<std::string> sent;
};

TEST_F(JournalTruthTest, StillRentedListsWhatNoRunningClientPollsAndReleasesEachUnderItsOwnProject) {
  {
    JournalStore store;
    ASSERT_TRUE(store.Open(File()));
    const auto dead = store.BeginRun("me", 7);  // no process holds slot 7: a dead run
    store.AddRental(dead, "me", Rent("live-dead", "1"));
    store.AddRequest(dead, "me", Rent("", ""));  // a rent request the process died waiting for
    store.AddRental(dead, "me", Rent("delivered", "2"));
    store.MessageArrived("me", "delivered", "2", "1", "sms");
    store.AddRental(dead, "me", Rent("refused", "3", 2));
    store.ReleaseEnded("me", "refused", "row_command", "refused", 1, true, "{finished}");
    store.AddRental(dead, "me", Rent("unanswered", "4"));
    store.ReleaseEnded("me", "unanswered", "exit", "gave_up", 4, false, "");
    store.AddRental(dead, "me", Rent("blacklisted", "5"));
    store.ReturnAnswered("me", Return::kBlacklist, "blacklisted", "{ok}");
    store.ReleaseEnded("me", "blacklisted", "release_all", "refused", 1, true, "{finished}");
    const auto clean = store.BeginRun("me", 8);
    store.AddRental(clean, "me", Rent("left", "6", 2));
    store.EndRun(clean);
  }
  JournalSession running(Folder());
  running.BeginRun("me");
  running.writer().NumberRented(Rent("polled", "7"), true);  // this process polls it

  JournalSession other(Folder());
  journal::HistoryFilter filter;
  filter.stillRented = true;
  std::vector<std::string> phones;
  for (const RentalRow& row : other.History(filter)) {
    phones.push_back(row.phone);
    if (row.phone.empty()) {
      EXPECT_EQ(journal::StateText(row), "租用请求无回复");
      EXPECT_EQ(row.projectName, "WeChat");
    }
  }
  EXPECT_EQ(phones, (std::vector<std::string>{"left", "unanswered", "refused", "", "live-dead"}));

  AnsweringNumbers numbers;
  const auto results = other.ReleaseRows(other.History(filter), numbers);
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(numbers.sent,
            (std::vector<std::string>{"left/7/3", "unanswered/P1/1", "refused/7/3", "live-dead/P1/1"}));
  EXPECT_EQ(results[2].outcome, "refused");
  EXPECT_EQ(results[3].outcome, "no_number");
  phones.clear();
  for (const RentalRow& row : other.History(filter)) {
    phones.push_back(row.phone);
  }
  // The refusal stands (the service keeps the number); the rent request can only be looked up.
  EXPECT_EQ(phones, (std::vector<std::string>{"refused", ""}));
}

TEST_F(JournalTruthTest, ARentRequestLeavesATraceUntilItsReplyCame) {
  JournalSession session(Folder());
  session.BeginRun("me");
  const auto answered = session.writer().RentRequested(Rent("", ""), true);
  const auto lost = session.writer().RentRequested(Rent("", "", 2), true);
  EXPECT_EQ(session.History({}).size(), 2u);  // on disk before the request goes out
  session.writer().RentReplied(answered);
  session.writer().NumberRented(Rent("100", "o1"), true);
  const auto rows = session.History({});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].phone, "100");
  EXPECT_EQ(rows[1].state, "requested");
  EXPECT_EQ(rows[1].panel, 2);
  EXPECT_NE(lost, answered);
}

// Rents as the service would, or meets no reply at all; the journal is read at the moment of the send.
class RentingNumbers : public AnsweringNumbers {
 public:
  StatusReply Send(const NumberRequest& request) override {
    if (request.op != NumberOp::kGetPhone) {
      return AnsweringNumbers::Send(request);
    }
    rowsWhenSent.push_back(session->History({}).size());
    return TextReply(replies.at(rowsWhenSent.size() - 1));
  }
  JournalSession* session = nullptr;
  std::vector<std::string> replies;
  std::vector<std::size_t> rowsWhenSent;
};

TEST_F(JournalTruthTest, TheRequestDecoratorJournalsARentBeforeItIsSentAndKeepsOneThatHadNoReply) {
  JournalSession session(Folder());
  session.BeginRun("me");
  RentingNumbers service;
  service.session = &session;
  service.replies = {Utf8ToCp936("8613800001|42|成功"), Utf8ToCp936(R"({"message":"余额不足"})"), ""};
  JournaledNumberRequests requests(service, session.writer(), [] { return std::string("Telegram"); });
  for (int i = 0; i < 3; ++i) {
    requests.Send({.op = NumberOp::kGetPhone,
                   .projectId = "1002",
                   .selector = 3,
                   .nameOrCountryCode = "US",
                   .price = "1.0"});
  }
  session.writer().Flush();
  // Each request was on disk when it went out (beside what the earlier ones left).
  EXPECT_EQ(service.rowsWhenSent, (std::vector<std::size_t>{1, 2, 2}));
  const std::vector<RentalRow> rows = session.History({});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].state, "requested");  // no reply: the service may have rented a number all the same
  EXPECT_EQ(rows[0].projectName, "Telegram");
  EXPECT_EQ(rows[0].panel, 2);
  EXPECT_EQ(journal::StateText(rows[0]), "租用请求无回复");
  EXPECT_EQ(rows[1].phone, "8613800001");
  EXPECT_EQ(rows[1].state, "live");
}

}  // namespace
}  // namespace jiema::testing
