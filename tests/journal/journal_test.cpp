// The journal on its own: what it stores of a number's life, the history and its CSV, the schema
// version, and the release at start-up of what a run that never ended left rented.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "journal/history.h"
#include "journal/journal_schema.h"
#include "journal/journal_session.h"
#include "journal/journal_store.h"
#include "journal_fixture.h"
#include "rental/rental_ports.h"

namespace jiema::testing {
namespace {

using journal::HistoryFilter;
using journal::JournalSession;
using journal::JournalStore;
using journal::RentalRow;

// Answers releases as the service does and records them.
class ReleasingNumbers : public NumberRequests {
 public:
  struct Release {
    std::string projectId, phone;
    int selector;
  };
  StatusReply Send(const NumberRequest& request) override {
    if (request.op != NumberOp::kCancelPhone) {
      return {};
    }
    released.push_back({std::string(request.projectId), std::string(request.phone), request.selector});
    if (gateway) {
      return {502, "<html>502 Bad Gateway</html>"};  // a proxy's page, not the service's answer
    }
    return TextReply(answer ? R"({"code":200,"message":"ok"})" : "");
  }

  bool answer = true;
  bool gateway = false;
  std::vector<Release> released;
};

// Indexes rows by phone so the checks don't depend on history order. A phone that occurs twice
// would keep the row that comes last in the input; the tests here use each phone once.
std::map<std::string, RentalRow> ByPhone(const std::vector<RentalRow>& rows) {
  std::map<std::string, RentalRow> out;
  for (const RentalRow& row : rows) {
    out[row.phone] = row;
  }
  return out;
}

using JournalStoreTest = JournalFolder;

// Walks ten numbers through different endings in one run. The stored state says how the number's
// life ended, while the text shown also weighs the release outcome, so one state can have several
// texts.
TEST_F(JournalStoreTest, ANumbersLifeEndsInTheStateTheHistoryShows) {
  JournalStore store;
  ASSERT_TRUE(store.Open(File()));
  const auto run = store.BeginRun("me", 0);
  for (const char* phone : {"100", "101", "102", "103", "104", "105", "106", "107", "108", "109"}) {
    ASSERT_GT(store.AddRental(run, "me", Rent(phone, std::string("o") + phone)), 0);
    // Gives each number one poll. Number 104 gets a second one further down, which is why it alone
    // is expected to show 2.
    store.Polled("me", phone, std::string("o") + phone);
  }
  store.MessageArrived("me", "100", "o100", "1234", "your code 1234");
  store.TimedOut("me", "101", "o101");
  // The release follows the time-out and must not replace it: 101 keeps the state timed_out, and
  // the reply is only stored beside it.
  store.ReturnAnswered("me", RentalJournal::Return::kRelease, "101", "{released}");
  store.ReturnAnswered("me", RentalJournal::Return::kRelease, "102", "");  // no reply
  store.ReturnAnswered("me", RentalJournal::Return::kBlacklist, "103", "{blacklisted}");
  store.Polled("me", "104", "o104");
  // The retries' outcomes have the last word on whether the service answered.
  store.ReturnAnswered("me", RentalJournal::Return::kRelease, "106", "<html>502</html>");
  // The HTML page was a non-empty reply, but this outcome says nobody answered after 4 attempts.
  // The text therefore becomes 释放无回复, the same as for 102, whose reply was empty.
  store.ReleaseEnded("me", "106", "row_command", "gave_up", 4, false, "");
  store.TimedOut("me", "107", "o107");
  // Answered but refused: the state stays timed_out as for 101, yet the text is 未释放 instead of
  // 已超时释放, and the refusal is kept as the return reply.
  store.ReleaseEnded("me", "107", "time_out", "refused", 2, true, "{finished}");
  // A release the service refused (107: finished already; 108: sent under another channel) gave
  // nothing back; one refused after an earlier release succeeded was refused because the number was gone.
  store.ReleaseEnded("me", "108", "row_command", "refused", 1, true, "{no such order}");
  // The success comes first, so the refusal from release_all that follows leaves 109 at 释放成功.
  // Number 108 has only a refusal and ends at 未释放.
  store.ReleaseEnded("me", "109", "row_command", "released", 1, true, "{released}");
  store.ReleaseEnded("me", "109", "release_all", "refused", 1, true, "{no such order}");
  ASSERT_TRUE(store.EndRun(run));  // 104 and 105 are still rented: left so on purpose

  const auto rows = ByPhone(store.History({}));
  const struct {
    const char* phone;
    const char* state;
    const char* text;
    int polls;
  } expected[] = {
      {"100", "message", "已收到", 1},      {"101", "timed_out", "已超时释放", 1},
      {"102", "released", "释放无回复", 1}, {"103", "blacklisted", "拉黑成功", 1},
      {"104", "left", "未释放", 2},         {"105", "left", "未释放", 1},
      {"106", "released", "释放无回复", 1}, {"107", "timed_out", "未释放", 1},
      {"108", "released", "未释放", 1},     {"109", "released", "释放成功", 1},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.phone);
    // Stops before the lookup below, since at() throws for a missing phone.
    ASSERT_EQ(rows.count(e.phone), 1u);
    const RentalRow& row = rows.at(e.phone);
    EXPECT_EQ(row.state, e.state);
    // The state released alone maps to three texts here: 释放无回复 for 102 and 106, 未释放 for 108 and
    // 释放成功 for 109.
    EXPECT_EQ(journal::StateText(row), e.text);
    EXPECT_EQ(row.polls, e.polls);
    EXPECT_EQ(row.account, "me");
    EXPECT_EQ(row.platformId, 8);
    EXPECT_EQ(row.projectId, "P1");
    EXPECT_EQ(row.country, "C1");
  }
  EXPECT_EQ(rows.at("100").code, "1234");
  EXPECT_EQ(rows.at("100").sms, "your code 1234");
  EXPECT_EQ(rows.at("101").returnReply, "{released}");
  EXPECT_EQ(rows.at("106").releaseOutcome, "gave_up");
  EXPECT_EQ(rows.at("106").releaseAttempts, 4);
  EXPECT_EQ(rows.at("107").returnReply, "{finished}");
}

TEST_F(JournalStoreTest, HistoryIsNewestFirstAndFiltersByPhoneProjectAndDay) {
  JournalStore store;
  ASSERT_TRUE(store.Open(File()));
  const auto run = store.BeginRun("me", 0);
  store.AddRental(run, "me", Rent("8613800001", "1"));
  store.AddRental(run, "me", Rent("+4477001", "2", 2));
  store.AddRental(run, "me", Rent("8613800002", "3"));

  const auto all = store.History({});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].phone, "8613800002");
  EXPECT_EQ(all[2].phone, "8613800001");
  const std::string today = all[0].rentedAt.substr(0, 10);
  const struct {
    HistoryFilter filter;
    std::size_t rows;
  } cases[] = {
      {{"138000", "", "", "", false, {}}, 2},
      {{"+44", "", "", "", false, {}}, 1},
      {{"", "7", "", "", false, {}}, 1},
      {{"", "WeChat", "", "", false, {}}, 3},
      {{"", "", today, "", false, {}}, 3},
      {{"", "", "2999-01-01", "", false, {}}, 0},
      {{"", "", "", today, false, {}}, 3},
      {{"", "", "", "2000-01-01", false, {}}, 0},
      {{"'; DROP TABLE rentals; --", "", "", "", false, {}}, 0},
      {{"138000", "7", "", "", false, {}}, 0},
      {{"+44", "7", today, today, false, {}}, 1},
  };
  for (const auto& c : cases) {
    const auto rows = store.History(c.filter);
    EXPECT_EQ(rows.size(), c.rows) << c.filter.phone << c.filter.project << c.filter.since;
    // The history list looks up the ids alone (through an index where one serves): the same rentals.
    std::vector<std::int64_t> ids;
    for (const RentalRow& row : rows) {
      ids.push_back(row.id);
    }
    EXPECT_EQ(store.HistoryIds(c.filter), ids) << c.filter.phone << c.filter.project << c.filter.since;
  }
  EXPECT_EQ(store.History({}).size(), 3u);
}

TEST_F(JournalStoreTest, SchemaIsVersionedAndANewerFileIsLeftAlone) {
  {
    JournalStore store;
    ASSERT_TRUE(store.Open(File()));
  }
  journal::Database db;
  ASSERT_TRUE(db.Open(File()));
  {
    journal::Statement version = db.Prepare("PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.Int(0), journal::kSchemaVersion);
    journal::Statement mode = db.Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
  }
  // Opening again migrates nothing; a file from a newer program is refused, not rewritten.
  EXPECT_EQ(journal::MigrateSchema(db), journal::SchemaResult::kCurrent);
  ASSERT_TRUE(db.Execute("PRAGMA user_version = 99"));
  JournalStore newer;
  EXPECT_FALSE(newer.Open(File()));
}

TEST(JournalHistoryText, CsvHasTheByteOrderMarkAHeaderAndQuotedFields) {
  RentalRow row;
  row.rentedAt = "2026-12-16 10:00:00";
  row.phone = "8613800001";
  row.sms = "code \"12,34\"\nbye";
  row.state = "left";
  const std::string csv = journal::HistoryCsv({row});
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF时间,账号,", 0), 0u);
  EXPECT_NE(csv.find(",\"code \"\"12,34\"\"\nbye\",未释放,\r\n"), std::string::npos) << csv;
  // No cell opens as a formula; ids that look like numbers stay text (the apostrophe).
  struct Case {
    std::string sms, phone, expected;
  };
  for (const Case& c : std::vector<Case>{{"=1+1", "8613800001", ",'8613800001,,0,,'=1+1,"},
                                         {"+1", "+4477", ",'+4477,,0,,'+1,"},
                                         {"-2", "(12)", ",'(12),,0,,'-2,"},
                                         {"@A1", "x1", ",x1,,0,,'@A1,"},
                                         {"\tA", "0.5", ",'0.5,,0,,'\tA,"},
                                         {"\r=1,2", "", ",,,0,,\"'\r=1,2\","},
                                         {"a=1", "", ",,,0,,a=1,"}}) {
    RentalRow hostile = row;
    hostile.sms = c.sms;
    hostile.phone = c.phone;
    EXPECT_NE(journal::HistoryCsv({hostile}).find(c.expected), std::string::npos) << c.expected;
  }
  EXPECT_EQ(journal::ReplyMessage(R"({"code":200,"message":"释放成功","data":null})"), "释放成功");
  EXPECT_EQ(journal::ReplyMessage("plain"), "plain");
  for (const auto& [day, valid] : std::vector<std::pair<std::string, bool>>{{"2026-12-16", true},
                                                                            {"2024-02-29", true},
                                                                            {"2023-02-29", false},
                                                                            {"2026-13-01", false},
                                                                            {"2026-1-01", false},
                                                                            {"16.12.2026", false},
                                                                            {"", false}}) {
    EXPECT_EQ(journal::IsDay(day), valid) << day;
  }
}

using JournalRecoveryTest = JournalFolder;

TEST_F(JournalRecoveryTest, AStartReleasesWhatACrashedRunLeftWithItsOwnPlatformAndProject) {
  {
    // A run that never ended: its slot is held by nobody, as after a kill.
    JournalStore store;
    ASSERT_TRUE(store.Open(File()));
    const auto crashed = store.BeginRun("me", 12);
    store.AddRental(crashed, "me", Rent("111", "1"));      // live
    store.AddRental(crashed, "me", Rent("+222", "2", 2));  // live, panel two
    store.AddRental(crashed, "me", Rent("333", "3"));
    store.MessageArrived("me", "333", "3", "1", "sms");  // stays with the user
    store.AddRental(crashed, "me", Rent("444", "4"));
    store.ReturnAnswered("me", RentalJournal::Return::kRelease, "444", "");   // release without reply
    store.AddRental(store.BeginRun("other", 14), "other", Rent("555", "5"));  // another account's
    const auto clean = store.BeginRun("me", 13);
    store.AddRental(clean, "me", Rent("666", "6", 2));
    store.EndRun(clean);  // left rented on purpose
  }
  JournalSession session(Folder());
  ASSERT_TRUE(session.Opened());
  ReleasingNumbers numbers;
  numbers.answer = false;
  EXPECT_EQ(session.Recover("me", numbers).size(), 3u);  // no reply: tried again next time
  numbers.gateway = true;
  for (const auto& number : session.Recover("me", numbers)) {
    EXPECT_EQ(number.reply, "") << number.phone;  // an error page is no answer either
  }
  numbers.gateway = false;
  numbers.released.clear();
  numbers.answer = true;
  const auto recovered = session.Recover("me", numbers);
  ASSERT_EQ(recovered.size(), 3u);
  ASSERT_EQ(numbers.released.size(), 3u);
  EXPECT_EQ(numbers.released[0].phone, "111");
  EXPECT_EQ(numbers.released[0].projectId, "P1");
  EXPECT_EQ(numbers.released[0].selector, 1);  // platform 8
  EXPECT_EQ(numbers.released[1].phone, "+222");
  EXPECT_EQ(numbers.released[1].projectId, "7");
  EXPECT_EQ(numbers.released[1].selector, 3);
  EXPECT_EQ(numbers.released[2].phone, "444");
  EXPECT_EQ(recovered[0].reply, R"({"code":200,"message":"ok"})");

  numbers.released.clear();
  EXPECT_TRUE(session.Recover("me", numbers).empty());  // nothing twice
  session.writer().Flush();
  const auto rows = ByPhone(session.History({}));
  EXPECT_EQ(rows.at("111").state, "recovered");
  EXPECT_EQ(rows.at("333").state, "message");
  EXPECT_EQ(rows.at("555").state, "live");
  EXPECT_EQ(journal::StateText(rows.at("666")), "未释放");
}

// Separates two kinds of rental from a run that ended properly. 111 had a release that nobody
// answered, so it is due again; +222 had no release attempt and counts as left on purpose. 444
// comes from a run that never ended.
TEST_F(JournalRecoveryTest, AReleaseThatMetNoReplyBeforeACleanExitIsSentAgainAtTheNextStart) {
  {
    JournalStore store;
    ASSERT_TRUE(store.Open(File()));
    const auto clean = store.BeginRun("me", 12);
    store.AddRental(clean, "me", Rent("111", "1"));
    store.ReleaseEnded("me", "111", "exit", "gave_up", 4, false, "");  // no reply to any attempt
    store.AddRental(clean, "me", Rent("+222", "2", 2));                // panel two: left on purpose
    store.AddRental(clean, "me", Rent("333", "3"));
    store.ReleaseEnded("me", "333", "exit", "released", 1, true, "{released}");
    store.EndRun(clean);
    const auto crashed = store.BeginRun("me", 13);
    store.AddRental(crashed, "me", Rent("444", "4"));
  }
  JournalSession session(Folder());
  ReleasingNumbers numbers;
  const auto recovered = session.Recover("me", numbers);
  ASSERT_EQ(recovered.size(), 2u);
  ASSERT_EQ(numbers.released.size(), 2u);
  EXPECT_EQ(numbers.released[0].phone, "111");
  EXPECT_EQ(numbers.released[0].projectId, "P1");
  EXPECT_EQ(numbers.released[0].selector, 1);
  // Tells the two causes apart, so that the message can report them under separate headings.
  EXPECT_TRUE(recovered[0].afterCleanExit);
  EXPECT_EQ(numbers.released[1].phone, "444");
  EXPECT_FALSE(recovered[1].afterCleanExit);
  const std::string message = journal::RecoveryMessage(recovered);
  // The crashed run's numbers come first in the message although 111 was released first. Each line
  // shows phone, project name and the message taken from the reply's JSON, here ok.
  EXPECT_EQ(message.rfind("上次运行未正常结束，它留下的 1 个号码已释放：\n444（WeChat）：ok", 0), 0u)
      << message;
  EXPECT_NE(message.find("\n\n上次运行退出时释放无回复的 1 个号码已再次释放：\n111（WeChat）：ok"),
            std::string::npos)
      << message;

  numbers.released.clear();
  EXPECT_TRUE(session.Recover("me", numbers).empty());  // answered now: not again
  EXPECT_TRUE(numbers.released.empty());
  session.writer().Flush();
  const auto rows = ByPhone(session.History({}));
  EXPECT_EQ(rows.at("111").state, "recovered");
  EXPECT_EQ(journal::StateText(rows.at("+222")), "未释放");
}

// Two sessions share one folder. A run whose session is still open must be left alone, both by a
// second client and by its own Recover.
TEST_F(JournalRecoveryTest, ARunWhoseClientStillRunsIsNotTouched) {
  JournalSession running(Folder());
  running.BeginRun("me");
  running.writer().NumberRented(Rent("111", "1"), true);

  JournalSession starting(Folder());
  ReleasingNumbers numbers;
  EXPECT_TRUE(starting.Recover("me", numbers).empty());
  EXPECT_TRUE(numbers.released.empty());
  starting.BeginRun("me");  // takes a slot of its own beside the running client

  // The awaited rent is on disk for every reader as soon as the call returned.
  EXPECT_EQ(starting.History({}).size(), 1u);
  running.writer().Polled("111", "1");
  // Polls are not awaited, unlike the rent above, so the other session can rely on seeing this one
  // only after the flush.
  running.writer().Flush();
  EXPECT_EQ(starting.History({})[0].polls, 1);
  EXPECT_TRUE(running.Recover("me", numbers).empty());  // its own numbers neither
  EXPECT_TRUE(numbers.released.empty());
  running.EndRun();
  // The end of the run is written by the queue too; after the flush the number still rented shows
  // as left.
  running.writer().Flush();
  EXPECT_EQ(starting.History({})[0].state, "left");
}

}  // namespace
}  // namespace jiema::testing
