// Fault injection: each fault mode as the client meets it, the seeded decisions, and what the service
// did with a faulted request.
#include <thread>

#include "sim_fixture.h"

namespace jiema::sim::testing {
namespace {

// Adds two helpers to the common fixture: one installs a fault, the other tells what the service
// did to the latest request. A test usually sets a fault, sends the request, then compares what
// the client saw with the log and the ledger.
class FaultsTest : public SimTest {
 protected:
  // Replaces the whole rule set with this one rule, so a later call also removes the earlier
  // fault. It has to return void because ASSERT_TRUE leaves the function with a plain return.
  void Fault(const std::string& ruleText) {
    FaultRule rule;
    ASSERT_TRUE(ParseFaultRule(ruleText, rule)) << ruleText;
    sim_.SetFaults({rule});
  }
  std::string LastFault() {
    const auto log = sim_.RequestLog();
    return log.empty() ? "?" : log.back().fault;
  }
};

TEST_F(FaultsTest, Http500ComesWithABodyAndTheRequestIsNotActedOn) {
  const std::string token = Login();
  Fault("/api/get/phone:http500:at=1");
  auto res = Post("/api/get/phone", "platform_id=10&project_id=1001&virtual=0&phone=&cny=", token);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(Between(ClientView(res->body), "message\":\"", "\""), "服务器内部错误");
  // The empty ledger shows that the failed rent opened no order. The repeat below is past position
  // 1, so it goes through and opens the single one.
  EXPECT_TRUE(sim_.Ledger().empty());
  EXPECT_EQ(LastFault(), "http500");
  res = Post("/api/get/phone", "platform_id=10&project_id=1001&virtual=0&phone=&cny=", token);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(sim_.Ledger().size(), 1u);
}

TEST_F(FaultsTest, StallOutlastsTheClientTimeOutButTheRentHappens) {
  const std::string token = Login();
  Fault("/api/get/phone:stall:at=1:ms=60000");
  // Zero seconds and 300,000 microseconds: the client gives up after 0.3 s, long before the 60 s
  // stall ends.
  client_->set_read_timeout(0, 300'000);
  auto res = Post("/api/get/phone", "platform_id=10&project_id=1001&virtual=0&phone=&cny=", token);
  EXPECT_FALSE(res);
  // Read while the reply is still being held back, so the service must log the request before it
  // starts to wait.
  EXPECT_EQ(LastFault(), "stall");
  // The order exists although the client never learnt its number: what the release logic must survive.
  ASSERT_EQ(sim_.Ledger().size(), 1u);
  EXPECT_EQ(sim_.Ledger()[0].state, OrderState::kRented);
  // Stop() wakes the stalled reply instead of waiting a minute (TearDown).
}

// Each call of Fault starts the count afresh, which is why at=1 hits again although the endpoint
// has already been asked in the steps before.
TEST_F(FaultsTest, ResetTruncateGarbageAndNulAsTheClientSeesThem) {
  Fault("/api/version/check:reset:at=1");
  auto res = Get("/api/version/check");
  EXPECT_FALSE(res);
  EXPECT_EQ(LastFault(), "reset");
  EXPECT_EQ(sim_.RequestLog().back().status, 0);

  // Content-Length announces the whole reply; half of it comes, then the connection closes.
  Fault("/api/version/check:truncate:at=1");
  // A raw exchange shows the bytes that did arrive; an HTTP client would report a short body as a
  // failed request.
  const std::string raw =
      RawExchange(sim_.Port(), "GET /api/version/check HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::size_t headerEnd = raw.find("\r\n\r\n");
  ASSERT_NE(headerEnd, std::string::npos);
  const std::string length = Between(raw, "Content-Length: ", "\r\n");
  // The 4 is the length of the blank-line marker: with headerEnd at 100 and 160 bytes received, 56
  // bytes of body came.
  EXPECT_LT(raw.size() - headerEnd - 4, std::stoul(length));
  EXPECT_GT(raw.size() - headerEnd - 4, 0u);

  Fault("/api/version/check:garbage:at=1");
  res = Get("/api/version/check");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body.find("1.3"), std::string::npos);
  EXPECT_EQ(res->body.find('\0'), std::string::npos);
  EXPECT_GE(res->body.size(), 64u);

  Fault("/api/version/check:nul:at=1");
  res = Get("/api/version/check");
  ASSERT_TRUE(res);
  const std::size_t nul = res->body.find('\0');
  ASSERT_NE(nul, std::string::npos);
  EXPECT_GT(nul, 0u);
  // The NUL must lie strictly inside the body, neither first nor last, so there is text on both
  // sides of it.
  EXPECT_LT(nul, res->body.size() - 1);
  EXPECT_EQ(ClientView(res->body).find("1.3"), std::string::npos);  // the reader stops at the NUL
}

TEST_F(FaultsTest, TrickleDeliversTheWholeReplyInManyPieces) {
  Fault("/api/version/check:trickle:at=1:ms=200");
  std::string body;
  int pieces = 0;
  auto res = client_->Get("/api/version/check", [&](const char* data, std::size_t n) {
    body.append(data, n);
    ++pieces;
    // Returning true tells the library to go on receiving; false would cancel the download.
    return true;
  });
  ASSERT_TRUE(res);
  EXPECT_NE(ClientView(body).find("1.3"), std::string::npos);
  EXPECT_GT(pieces, 5);
  EXPECT_EQ(LastFault(), "trickle");
}

// Stop does not wait out a stall or a trickle of ten minutes: the stalled reply goes out at once, the
// trickling one is cut off.
TEST_F(FaultsTest, StopEndsStalledAndTricklingRepliesInFlight) {
  FaultRule stall, trickle;
  ASSERT_TRUE(ParseFaultRule("/api/version/check:stall:at=1:ms=600000", stall));
  ASSERT_TRUE(ParseFaultRule("/api/auth/login:trickle:at=1:ms=600000", trickle));
  sim_.SetFaults({stall, trickle});
  int stalledStatus = -1;
  bool trickleArrived = true;
  std::thread stalled([&, port = sim_.Port()] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(300, 0);
    auto res = c.Get("/api/version/check");
    stalledStatus = res ? res->status : 0;
  });
  std::thread trickling([&, port = sim_.Port()] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(300, 0);
    trickleArrived = static_cast<bool>(
        c.Post("/api/auth/login", "username=demo&password=demo123", "application/x-www-form-urlencoded"));
  });
  while (sim_.RequestLog().size() < 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  sim_.Stop();
  stalled.join();
  trickling.join();
  EXPECT_EQ(stalledStatus, 200);
  EXPECT_FALSE(trickleArrived);
}

TEST_F(FaultsTest, RulesFireBySchedulePerEndpointAndBySeededRate) {
  // Requests 3 and 6 fail; the ninth would be next, but the limit of two is used up.
  Fault("/api/version/check:http500:every=3:limit=2");
  std::string statuses;
  for (int i = 0; i < 10; ++i) {
    statuses += Get("/api/version/check")->status == 500 ? 'F' : '.';
    Post("/api/auth/login", "username=demo&password=demo123");  // other endpoints do not count
  }
  EXPECT_EQ(statuses, "..F..F....");

  // Sets the seed and a single rule in the options, then restarts so that the random decisions
  // begin again from that seed.
  auto pattern = [&](std::uint64_t seed) {
    options_.seed = seed;
    options_.faults.clear();
    ASSERT_TRUE(ParseFaultRule("*:http500:rate=0.5", options_.faults.emplace_back()));
    Restart();
  };
  auto run = [&] {
    std::string out;
    for (int i = 0; i < 40; ++i)
      out += Get("/api/version/check")->status == 500 ? 'F' : '.';
    return out;
  };
  pattern(3);
  const std::string a = run();
  pattern(3);
  EXPECT_EQ(run(), a);
  // At a rate of 0.5 the run must hold both outcomes, or comparing two runs would say little. The
  // seed fixes the result, so these checks do not vary from one test run to the next.
  EXPECT_NE(a.find('F'), std::string::npos);
  EXPECT_NE(a.find('.'), std::string::npos);
  pattern(4);
  EXPECT_NE(run(), a);
}

TEST_F(FaultsTest, RuleTextIsCheckedStrictly) {
  FaultRule rule;
  EXPECT_TRUE(ParseFaultRule("/api/get/message:trickle:rate=0.25:ms=500:process=0", rule));
  EXPECT_EQ(rule.kind, FaultKind::kTrickle);
  EXPECT_EQ(rule.ms, 500);
  EXPECT_EQ(rule.process, 0);
  EXPECT_TRUE(ParseFaultRule("*:reset:at=1,4,9", rule));
  EXPECT_EQ(rule.at, (std::vector<std::uint64_t>{1, 4, 9}));
  // In order: nothing at all, no fault kind, an unknown kind, a rate above 1, a position below 1,
  // an unknown key and a negative time.
  for (const char* bad : {"", "/api/x", "/api/x:boom", "/api/x:reset:rate=2", "/api/x:reset:at=0",
                          "/api/x:nul:foo=1", "/api/x:stall:ms=-1"}) {
    EXPECT_FALSE(ParseFaultRule(bad, rule)) << bad;
  }
}

}  // namespace
}  // namespace jiema::sim::testing
