// jiema-cli's runs, interrupts and row commands against the simulated service. The SMS of every
// number arrives only when a test delivers it.
#include <signal.h>

#include <functional>

#include "cli_fixture.h"

namespace jiema::testing {
namespace {

using namespace std::chrono_literals;

// The last row event of each row number, and the other events, from a run's JSON lines.
struct RunEvents {
  std::map<long long, Json> rows;
  std::vector<Json> released;
  Json done;
};

// A later event of the same row replaces the earlier one, so `rows` ends up with the final state
// of each. Without a "done" event `done` stays a null value, whose fields read as 0, false and
// empty.
RunEvents Collect(const std::vector<Json>& lines) {
  RunEvents events;
  for (const auto& line : lines) {
    const std::string& kind = line["event"].text;
    if (kind == "row") {
      events.rows[line["row"].number] = line;
    } else if (kind == "released") {
      events.released.push_back(line);
    } else if (kind == "done") {
      events.done = line;
    }
  }
  return events;
}

// Reads row events until `enough` holds for the rows seen so far.
bool ReadUntil(ChildProcess& child, const std::function<bool(const std::map<long long, Json>&)>& enough) {
  std::map<long long, Json> rows;
  std::string line;
  while (child.ReadLine(line, 30s)) {
    const auto parsed = Json::Parse(line);
    if (parsed && (*parsed)["event"].text == "row") {
      rows[(*parsed)["row"].number] = *parsed;
      if (enough(rows)) {
        return true;
      }
    }
  }
  return false;
}

// Every one of `count` rows shows its number: a row is there from the moment its rent is sent.
std::function<bool(const std::map<long long, Json>&)> Rented(std::size_t count) {
  return [count](const std::map<long long, Json>& rows) {
    if (rows.size() < count) {
      return false;
    }
    for (const auto& [number, row] : rows) {
      if (row["phone"].text.empty()) {
        return false;
      }
    }
    return true;
  };
}

// Holds once at least `count` rows are known and every one of them is being polled. With a count
// of 2, a single polling row is not enough, and neither are two rows of which one is still being
// rented.
std::function<bool(const std::map<long long, Json>&)> Polling(std::size_t count) {
  return [count](const std::map<long long, Json>& rows) {
    if (rows.size() < count) {
      return false;
    }
    for (const auto& [number, row] : rows) {
      if (row["state"].text.rfind("第[", 0) != 0) {
        return false;
      }
    }
    return true;
  };
}

TEST_F(CliAgainstService, PanelOneRunShowsCodesAndReleasesANumberWithoutSms) {
  LogIn();
  ChildProcess child;
  ASSERT_TRUE(Start(child, {"rent", "--panel", "one", "--channel", "1", "--project", "1", "--count", "2",
                            "--polls", "2", "--virtual", "--json"}));
  ASSERT_TRUE(ReadUntil(child, Rented(2))) << child.Stderr();
  const auto ledgerBefore = service.Ledger();
  ASSERT_EQ(ledgerBefore.size(), 2u);
  ASSERT_TRUE(service.DeliverNowByPhone(ledgerBefore[0].phone));
  EXPECT_EQ(child.Wait(60s), 2) << child.Stderr();

  const RunEvents events = Collect(JsonLines(child.Stdout()));
  ASSERT_EQ(events.rows.size(), 2u);
  int received = 0;
  const auto ledger = service.Ledger();
  for (const auto& [number, row] : events.rows) {
    const sim::OrderRecord* order = Order(ledger, row["phone"].text);
    ASSERT_NE(order, nullptr) << row["phone"].text;
    EXPECT_FALSE(row["order_id"].text.empty());
    EXPECT_EQ(row["panel"].text, "one");
    if (order->phone == ledgerBefore[0].phone) {
      ++received;
      EXPECT_EQ(order->state, sim::OrderState::kDelivered);
      EXPECT_EQ(row["code"].text, order->smsCode);
      EXPECT_NE(row["sms"].text.find(order->smsCode), std::string::npos);
      EXPECT_EQ(row["state"].text, "第[1]次");
    } else {
      EXPECT_EQ(order->state, sim::OrderState::kReleased);
      EXPECT_EQ(row["state"].text, "已超时释放");
      EXPECT_EQ(row["code"].text, "");
    }
  }
  EXPECT_EQ(received, 1);
  // Channel 1 is platform 10; without the real-card tick its rent asks for no particular card type.
  const auto rents = Requests("/api/get/phone");
  ASSERT_EQ(rents.size(), 2u);
  for (const auto& rent : rents) {
    EXPECT_EQ(rent.body.rfind("platform_id=10&project_id=1001&virtual=&phone=&project_name=", 0), 0u)
        << rent.body;
  }
  EXPECT_EQ(events.done["rows"].number, 2);
  EXPECT_EQ(events.done["received"].number, 1);
  EXPECT_EQ(events.done["missed"].number, 1);
  EXPECT_FALSE(events.done["interrupted"].boolean);
}

TEST_F(CliAgainstService, PanelTwoRunEndsWithZeroWhenEveryNumberGotItsSms) {
  LogIn();
  ChildProcess child;
  ASSERT_TRUE(Start(child, {"rent", "--panel", "two", "--project", "2", "--country", "GB", "--count", "2",
                            "--polls", "5", "--json"}));
  ASSERT_TRUE(ReadUntil(child, Rented(2))) << child.Stderr();
  for (const auto& order : service.Ledger()) {
    EXPECT_EQ(order.platformId, 3);
    EXPECT_EQ(order.country, "GB");
    EXPECT_EQ(order.projectId, "8");
    ASSERT_TRUE(service.DeliverNow(order.orderId));
  }
  EXPECT_EQ(child.Wait(60s), 0) << child.Stderr();
  const RunEvents events = Collect(JsonLines(child.Stdout()));
  ASSERT_EQ(events.rows.size(), 2u);
  const auto ledger = service.Ledger();
  for (const auto& [number, row] : events.rows) {
    EXPECT_EQ(row["phone"].text.rfind("+44", 0), 0u) << row["phone"].text;
    EXPECT_FALSE(row["code"].text.empty());
    const sim::OrderRecord* order = Order(ledger, row["phone"].text);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->state, sim::OrderState::kDelivered);
  }
  EXPECT_EQ(events.done["received"].number, 2);
  EXPECT_EQ(events.done["exit_code"].number, 0);
}

TEST_F(CliAgainstService, OnATerminalTheListIsRedrawnInPlace) {
  LogIn();
  // Replaces the "dumb" set by SetUp, since redrawing in place needs a terminal that understands
  // cursor movement.
  environment["TERM"] = "xterm";
  ChildProcess child;
  constexpr int kColumns = 60;
  ASSERT_TRUE(child.StartInTerminal(
      JIEMA_CLI_PATH, {"rent", "--panel", "two", "--project", "3", "--polls", "1"}, environment, kColumns));
  // No SMS is delivered, so the single poll finds nothing and the number is released as timed out.
  EXPECT_EQ(child.Wait(60s), 2) << child.Stdout();
  const std::string& screen = child.Stdout();
  // Each drawing after the first goes back over the header and the row and clears from there.
  EXPECT_NE(screen.find("\x1b[2A\r\x1b[J序号"), std::string::npos) << screen;
  // "第[1]次" is only a passing state: the poll and the time-out release may fall into one redraw.
  EXPECT_NE(screen.find("已超时释放"), std::string::npos);
  // Tabs separate the fields of the plain line output, and JSON events belong to --json; neither
  // may appear in the redrawn list.
  EXPECT_EQ(screen.find("\t"), std::string::npos);
  EXPECT_EQ(screen.find("\"event\""), std::string::npos);
  // No line is wider than the terminal, so that going back up never lands inside a wrapped line.
  std::size_t start = 0;
  while (start < screen.size()) {
    const auto end = screen.find('\n', start);
    std::string line = screen.substr(start, end - start);
    start = end == std::string::npos ? screen.size() : end + 1;
    // Text before the last clear sequence is no longer on the screen line. The sequence is three
    // bytes long (ESC, "[", "J"), hence the 3.
    if (const auto clear = line.rfind("\x1b[J"); clear != std::string::npos) {
      line = line.substr(clear + 3);
    }
    std::size_t cells = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      // Counts cells from UTF-8 bytes: continuation bytes 0, lead bytes from 0xE0 on 2, other
      // printable bytes 1, control bytes 0. "第[1]次" comes to 2 + 1 + 1 + 1 + 2 = 7.
      cells += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xE0 ? 2 : byte >= 0x20 ? 1 : 0;
    }
    // Strictly less, so a line fills at most 59 of the 60 columns.
    EXPECT_LT(cells, static_cast<std::size_t>(kColumns)) << line;
  }
  const auto ledger = service.Ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].state, sim::OrderState::kReleased);
}

TEST_F(CliAgainstService, AnInterruptReleasesTheNumbersStillHeld) {
  // Covers both panels and both signals; `count` is the number of rows each command rents, which
  // is 1 where --count is left out.
  const struct {
    std::vector<std::string> args;
    std::size_t count;
    int signalNumber;
  } cases[] = {
      {{"rent", "--panel", "one", "--channel", "3", "--project", "1", "--count", "2", "--json"}, 2, SIGINT},
      {{"rent", "--panel", "one", "--channel", "2", "--project", "2", "--json"}, 1, SIGTERM},
      {{"rent", "--panel", "two", "--project", "1", "--count", "2", "--json"}, 2, SIGINT},
  };
  LogIn();
  for (const auto& c : cases) {
    const std::size_t count = c.count;
    // All cases share one service, so the orders of earlier cases are skipped: the three cases
    // start at 0, 2 and 3.
    const std::size_t ordersBefore = service.Ledger().size();
    ChildProcess child;
    ASSERT_TRUE(Start(child, c.args));
    // The signal has to arrive while every number is held, otherwise fewer than `count` releases
    // would be reported.
    ASSERT_TRUE(ReadUntil(child, Polling(count))) << child.Stderr();
    child.Signal(c.signalNumber);
    // An interrupted run still ends by itself with exit code 2, unlike a killed one, for which
    // Wait gives -1.
    EXPECT_EQ(child.Wait(30s), 2) << child.Stderr();

    const RunEvents events = Collect(JsonLines(child.Stdout()));
    EXPECT_TRUE(events.done["interrupted"].boolean);
    // One "released" event for each number held, which the ledger must confirm below.
    EXPECT_EQ(events.released.size(), count);
    const auto ledger = service.Ledger();
    ASSERT_EQ(ledger.size(), ordersBefore + count);
    for (std::size_t i = ordersBefore; i < ledger.size(); ++i) {
      EXPECT_EQ(ledger[i].state, sim::OrderState::kReleased) << ledger[i].phone;
    }
    for (const auto& released : events.released) {
      // The service replied to the release, so the event reports more than an attempt.
      EXPECT_TRUE(released["answered"].boolean);
      EXPECT_NE(Order(ledger, released["phone"].text), nullptr) << released["phone"].text;
    }
  }
}

// An error page is no answer: its release is told as unanswered and sent again, and the retry's answer
// is told as such.
TEST_F(CliAgainstService, AReleaseMetByAnErrorPageIsToldAsUnanswered) {
  LogIn();
  sim::FaultRule fault;
  fault.path = "/api/cancel/phone";
  fault.kind = sim::FaultKind::kHttp500;
  fault.at = {1};
  service.SetFaults({fault});
  ChildProcess child;
  ASSERT_TRUE(Start(child, {"rent", "--panel", "one", "--channel", "2", "--project", "2", "--json"}));
  ASSERT_TRUE(ReadUntil(child, Polling(1))) << child.Stderr();
  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait(30s), 2) << child.Stderr();

  const RunEvents events = Collect(JsonLines(child.Stdout()));
  ASSERT_EQ(events.released.size(), 2u) << child.Stdout();
  EXPECT_FALSE(events.released[0]["answered"].boolean);
  EXPECT_EQ(events.released[0]["message"].text, "");
  EXPECT_TRUE(events.released[1]["answered"].boolean);
  EXPECT_EQ(events.released[0]["phone"].text, events.released[1]["phone"].text);
  const auto ledger = service.Ledger();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].state, sim::OrderState::kReleased);
}

TEST_F(CliAgainstService, BlacklistAndReleaseByPhoneAndTheSpecifiedNumberRun) {
  LogIn();
  // Poll count 0: the number is released at once, as timed out; the plain output is one line a change.
  const Result rent = Run({"rent", "--panel", "one", "--channel", "2", "--project", "2", "--polls", "0"});
  EXPECT_EQ(rent.code, 2) << rent.err;
  EXPECT_NE(rent.out.find("\t已超时释放"), std::string::npos) << rent.out;
  const auto ledger = service.Ledger();
  ASSERT_EQ(ledger.size(), 1u);
  // Copied, because the steps below rent, blacklist and release this same number.
  const std::string phone = ledger[0].phone;
  EXPECT_EQ(ledger[0].state, sim::OrderState::kReleased);

  // The run for a given number rents the same number again.
  ChildProcess again;
  ASSERT_TRUE(Start(again, {"rent", "--panel", "one", "--channel", "2", "--project", "2", "--phone", phone,
                            "--polls", "3", "--json"}));
  ASSERT_TRUE(ReadUntil(again, Polling(1))) << again.Stderr();
  // The number now has two orders, the released one at index 0 and the new one at index 1. Order()
  // would return the old one, so the index is used.
  ASSERT_EQ(service.Ledger().size(), 2u);
  EXPECT_EQ(service.Ledger()[1].phone, phone);
  ASSERT_TRUE(service.DeliverNowByPhone(phone));
  // The delivery reaches the second run, which therefore ends with 0.
  EXPECT_EQ(again.Wait(30s), 0) << again.Stderr();

  const Result blacklist =
      Run({"blacklist", phone, "--panel", "one", "--channel", "2", "--project", "2", "--json"});
  EXPECT_EQ(blacklist.code, 0) << blacklist.err;
  const auto lines = JsonLines(blacklist.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0]["blacklisted"].boolean);
  const auto sent = Requests("/api/black/phone");
  // Exactly one request, so the command neither repeats the call nor skips it.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find("platform_id=2&project_id=2001&phone=" + phone), std::string::npos)
      << sent[0].body;

  // A blacklisted number cannot be rented again: the row shows the refusal.
  const Result refused =
      Run({"rent", "--panel", "one", "--channel", "2", "--project", "2", "--phone", phone, "--json"});
  EXPECT_EQ(refused.code, 2) << refused.err;
  const RunEvents events = Collect(JsonLines(refused.out));
  ASSERT_EQ(events.rows.size(), 1u);
  // The phone column carries something other than the requested number when the rent is refused.
  EXPECT_NE(events.rows.begin()->second["phone"].text, phone);
  // Still the two earlier orders: the refused rent created none.
  EXPECT_EQ(service.Ledger().size(), 2u);

  // Releasing a number that is not rented: the service's refusal, exit code 2.
  const Result release = Run({"release", phone, "--panel", "one", "--channel", "2", "--project", "2"});
  EXPECT_EQ(release.code, 2) << release.err;
  EXPECT_NE(release.err.find("the service refused"), std::string::npos) << release.err;
}

}  // namespace
}  // namespace jiema::testing
