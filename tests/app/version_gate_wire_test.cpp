// The version gate against a server that answers the check a byte now and then, never finishing:
// every attempt is ended by the request's deadline, not by the per-byte limit (bytes keep coming),
// and the gate ends with the update message.
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "net/http_limits.h"
#include "net_http/capture_server.h"

namespace jiema {
namespace {

using testing::L;

// The process-wide deadline, short here so that five attempts end soon; the version check's own
// deadline (four times its time-out) is the longer one and never reached.
class ShortDeadline {
 public:
  ShortDeadline() { SetHttpLimits({HttpLimits{}.maxReplyBytes, 1500}); }
  ~ShortDeadline() { SetHttpLimits(HttpLimits{}); }
  ShortDeadline(const ShortDeadline&) = delete;
  ShortDeadline& operator=(const ShortDeadline&) = delete;
};

TEST(VersionGateWire, TricklingCheckEndsEveryAttemptAndTheGate) {
  ShortDeadline deadline;
  test::CaptureServer trickle([](const test::CapturedRequest&) {
    return test::Endless("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "1", 200, true);
  });
  Settings settings = DefaultSettings();
  settings.VersionCheckUrl = trickle.Url("/api/version/check");
  settings.DownloadSite = "http://download.example";
  Session session;
  AccountService account(settings, session, SystemHttpRoutines());
  testing::FakeUi ui;
  int waits = 0;
  VersionGate gate(account, ui, [&waits] { ++waits; });

  EXPECT_FALSE(gate.Pass());
  EXPECT_EQ(waits, VersionGate::kAttempts);
  EXPECT_EQ(trickle.Requests().size(), static_cast<std::size_t>(VersionGate::kAttempts));
  // Five attempts of 1.5 s at a byte every 200 ms: each went on receiving until its deadline.
  EXPECT_GE(trickle.StreamedBytes(), 5u * VersionGate::kAttempts);
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[0], "open:http://download.example");
}

}  // namespace
}  // namespace jiema
