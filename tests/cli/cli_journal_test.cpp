// jiema-cli and its journal: a run killed in the middle leaves nothing rented once the client starts
// again, and "history" shows every number and what became of it.
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "cli_fixture.h"
#include "journal/sqlite_db.h"

namespace jiema::testing {
namespace {

using namespace std::chrono_literals;

// Reads the run's JSON lines until `count` rows are being polled.
bool UntilPolling(ChildProcess& child, std::size_t count) {
  // Holds the latest state of each row, so a row that has moved on from polling no longer counts.
  std::map<long long, std::string> states;
  std::string line;
  while (child.ReadLine(line, 30s)) {
    const auto parsed = Json::Parse(line);
    if (parsed && (*parsed)["event"].text == "row") {
      states[(*parsed)["row"].number] = (*parsed)["state"].text;
      std::size_t polling = 0;
      for (const auto& [row, state] : states) {
        // A polling state starts with "第[" followed by the poll's number, as in "第[1]次", so the
        // prefix matches whichever poll the row is at.
        polling += state.rfind("第[", 0) == 0 ? 1 : 0;
      }
      if (polling == count) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(CliAgainstService, AKilledRunsNumbersAreReleasedAtTheNextStartAndShownInTheHistory) {
  LogIn();
  const struct {
    std::vector<std::string> args;
    std::size_t count;
  } runs[] = {
      {{"rent", "--panel", "one", "--channel", "2", "--project", "1", "--count", "3", "--json"}, 3},
      {{"rent", "--panel", "two", "--project", "1", "--count", "2", "--json"}, 2},
  };
  // Orders left by earlier runs. The ledger keeps growing, so the checks of a run start at this
  // index: 0 to 2 for the first run, 3 to 4 for the second.
  std::size_t rented = 0;
  for (const auto& run : runs) {
    ChildProcess child;
    ASSERT_TRUE(Start(child, run.args));
    // The kill must come after every number is rented and polled, or there would be fewer orders
    // to recover than `count`.
    ASSERT_TRUE(UntilPolling(child, run.count)) << child.Stderr();
    // SIGKILL cannot be caught, so the client gets no chance to release anything itself, and the
    // orders below must still be rented.
    child.Signal(SIGKILL);
    EXPECT_EQ(child.Wait(30s), -1);
    auto ledger = service.Ledger();
    ASSERT_EQ(ledger.size(), rented + run.count);
    for (std::size_t i = rented; i < ledger.size(); ++i) {
      EXPECT_EQ(ledger[i].state, sim::OrderState::kRented) << ledger[i].phone;
    }

    // The recovery belongs to the client's start, not to a rent, so a plain balance query has to
    // trigger it.
    const Result start = Run({"balance"});
    ASSERT_EQ(start.code, 0) << start.err;
    EXPECT_NE(start.err.find("releasing the " + std::to_string(run.count) + " number(s)"), std::string::npos)
        << start.err;
    ledger = service.Ledger();
    for (std::size_t i = rented; i < ledger.size(); ++i) {
      const auto& order = ledger[i];
      EXPECT_EQ(order.state, sim::OrderState::kReleased) << order.phone;
      EXPECT_NE(start.err.find("released " + order.phone), std::string::npos) << start.err;
      // Under the platform and project it was rented with.
      const std::string digits = order.phone.substr(order.phone[0] == '+' ? 1 : 0);
      bool sent = false;
      for (const auto& request : Requests("/api/cancel/phone")) {
        // All three values must stand in the same request; finding them spread over several would
        // not show that this order was cancelled correctly.
        sent = sent ||
               (request.body.find(digits) != std::string::npos &&
                request.body.find("platform_id=" + std::to_string(order.platformId)) != std::string::npos &&
                request.body.find("project_id=" + order.projectId) != std::string::npos);
      }
      EXPECT_TRUE(sent) << order.phone;
    }
    rented += run.count;
  }
  const auto ledger = service.Ledger();

  // A further start has nothing left to release, so recovered numbers must not be announced a
  // second time.
  const Result again = Run({"balance"});
  EXPECT_EQ(again.err.find("releasing"), std::string::npos) << again.err;

  const Result history = Run({"history", "--json"});
  ASSERT_EQ(history.code, 0) << history.err;
  const auto rows = JsonLines(history.out);
  // Both runs together, 3 + 2 = 5 rows.
  ASSERT_EQ(rows.size(), rented);
  for (const auto& row : rows) {
    EXPECT_EQ(row["state"].text, "recovered") << row["phone"].text;
    EXPECT_NE(Order(ledger, row["phone"].text), nullptr) << row["phone"].text;
  }
  EXPECT_EQ(rows.front()["panel"].number, 2);  // newest first
  const Result csv = Run({"history", "--csv", "--phone", rows.front()["phone"].text});
  // The CSV output begins with the UTF-8 byte order mark.
  EXPECT_EQ(csv.out.rfind("\xEF\xBB\xBF", 0), 0u);
  // Filtering by one phone leaves two line ends, where the unfiltered history holds five rows.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 2);
  // The word is not accepted as a date, and the command ends with 1.
  EXPECT_EQ(Run({"history", "--since", "yesterday"}).code, 1);
}

TEST_F(CliAgainstService, ASecondStartInAnotherEnvironmentLeavesARunningClientsNumbersAlone) {
  LogIn();
  const std::filesystem::path base = ConfigFolder().parent_path().parent_path();
  const std::filesystem::path runtimeA = base / "runtime-a";
  const std::filesystem::path runtimeB = base / "runtime-b";
  const std::filesystem::path elsewhere = base / "elsewhere";
  for (const auto& folder : {runtimeA, runtimeB, elsewhere}) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }
  std::filesystem::create_directory_symlink(base / "config", base / "config-link");

  ChildProcess running;
  auto runningEnvironment = environment;
  runningEnvironment["XDG_RUNTIME_DIR"] = runtimeA.string();
  ASSERT_TRUE(running.Start(JIEMA_CLI_PATH,
                            {"rent", "--panel", "two", "--project", "1", "--count", "3", "--json"},
                            runningEnvironment, ""));
  ASSERT_TRUE(UntilPolling(running, 3)) << running.Stderr();

  // A scheduled job has no runtime folder; another shell has another one and reaches the
  // configuration through a link; both start in another folder.
  const struct {
    const char* name;
    bool unsetRuntime;
    std::string runtime;
    std::string config;
  } starts[] = {
      {"no runtime folder", true, "", (base / "config").string()},
      {"another runtime folder, linked configuration", false, runtimeB.string(),
       (base / "config-link").string()},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    ChildProcess second;
    auto secondEnvironment = environment;
    secondEnvironment["XDG_CONFIG_HOME"] = start.config;
    if (start.unsetRuntime) {
      second.Unset("XDG_RUNTIME_DIR");
    } else {
      secondEnvironment["XDG_RUNTIME_DIR"] = start.runtime;
    }
    second.WorkIn(elsewhere.string());
    ASSERT_TRUE(second.Start(JIEMA_CLI_PATH, {"balance"}, secondEnvironment, ""));
    EXPECT_EQ(second.Wait(90s), 0) << second.Stderr();
    EXPECT_EQ(second.Stderr().find("releasing"), std::string::npos) << second.Stderr();
    EXPECT_TRUE(Requests("/api/cancel/phone").empty());
    for (const auto& order : service.Ledger()) {
      EXPECT_EQ(order.state, sim::OrderState::kRented) << order.phone;
    }
  }
  running.Signal(SIGKILL);
  running.Wait(30s);
  // Once the client is gone, the next start releases its numbers.
  const Result after = Run({"balance"});
  EXPECT_NE(after.err.find("releasing the 3 number(s)"), std::string::npos) << after.err;
}

TEST_F(CliAgainstService, WhatIsStillRentedIsListedAndReleasedUnderItsOwnProject) {
  LogIn();
  ChildProcess child;
  ASSERT_TRUE(Start(child, {"rent", "--panel", "two", "--project", "1", "--count", "2", "--json"}));
  ASSERT_TRUE(UntilPolling(child, 2)) << child.Stderr();
  child.Signal(SIGKILL);
  child.Wait(30s);
  {
    // As a clean exit leaves panel two's numbers: rented on purpose, nothing to recover.
    journal::Database db;
    ASSERT_TRUE(db.Open((ConfigFolder() / "jiema-journal.db").string()));
    ASSERT_TRUE(
        db.Execute("UPDATE rentals SET state = 'left'; UPDATE runs SET ended = '2026-01-01 00:00:00'"));
  }
  const Result listed = Run({"history", "--rented", "--json"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  ASSERT_EQ(JsonLines(listed.out).size(), 2u) << listed.out;
  for (const auto& row : JsonLines(listed.out)) {
    EXPECT_EQ(row["state_text"].text, "未释放");
  }

  const Result released = Run({"release", "--rented", "--json"});
  ASSERT_EQ(released.code, 0) << released.err << released.out;
  const auto results = JsonLines(released.out);
  ASSERT_EQ(results.size(), 2u);
  const auto ledger = service.Ledger();
  for (const auto& result : results) {
    EXPECT_EQ(result["outcome"].text, "released");
    const auto* order = Order(ledger, result["phone"].text);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->state, sim::OrderState::kReleased);
  }
  EXPECT_TRUE(JsonLines(Run({"history", "--rented", "--json"}).out).empty());
  EXPECT_EQ(Run({"release", "--rented", "--panel", "two"}).code, 1);
}

TEST_F(CliAgainstService, AJournalThatCannotBeKeptIsToldOnceAndTheCommandsGoOn) {
  LogIn();
  // Something that is no database where the journal belongs.
  for (const char* file : {"jiema-journal.db", "jiema-journal.db-wal", "jiema-journal.db-shm"}) {
    std::filesystem::remove(ConfigFolder() / file);
  }
  std::filesystem::create_directories(ConfigFolder() / "jiema-journal.db");
  const Result balance = Run({"balance"});
  EXPECT_EQ(balance.code, 0) << balance.err;
  const std::string warning = "warning: the journal is off (";
  const auto first = balance.err.find(warning);
  EXPECT_NE(first, std::string::npos) << balance.err;
  EXPECT_EQ(balance.err.find(warning, first + 1), std::string::npos) << balance.err;
  EXPECT_NE(balance.out.find("balance"), std::string::npos) << balance.out;
}

}  // namespace
}  // namespace jiema::testing
