// Replies a hostile or broken server might send: endless, huge, trickling forever, or a redirect that
// would carry the request body elsewhere. Both routines end each as a failed request.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "net/http_fetch.h"
#include "net/http_limits.h"
#include "net/http_object_fetch.h"
#include "net_http/capture_server.h"
#include "platform/http_transport.h"

namespace jiema {
namespace {

using test::CapturedRequest;
using test::CaptureServer;
using test::Reply;
using Clock = std::chrono::steady_clock;

// WinINet and WinHTTP under wine go on reading a header block that never ends (wine honours neither
// WinHTTP's header size limit nor a handle closed by another thread while the header wait is busy);
// on Windows both are documented to stop. The header-phase cases run where they can be checked.
#ifdef _WIN32
constexpr bool kHeaderPhaseChecked = false;
#else
constexpr bool kHeaderPhaseChecked = true;
#endif

// Sets process-wide limits for one test.
class LimitsScope {
 public:
  explicit LimitsScope(HttpLimits limits) { SetHttpLimits(limits); }
  ~LimitsScope() { SetHttpLimits(HttpLimits{}); }
  LimitsScope(const LimitsScope&) = delete;
  LimitsScope& operator=(const LimitsScope&) = delete;
};

std::string Both(int routine, const std::string& url, int method = kHttpPost) {
  return routine == 0 ? HttpObjectFetch({.url = url, .method = method, .body = "username=u&password=p"})
                      : HttpFetch(url, method, "username=u&password=p");
}

TEST(HttpLimits, RequestDeadlineIsFourTimesItsOwnLimitWithinTheProcessDeadline) {
  const struct {
    long long ownMs;
    int processMs;
    int deadlineMs;
  } cases[] = {
      {3000, 120000, 12000},                         // the login's 3 s
      {15000, 120000, 60000},                        // the default 15 s
      {30000, 120000, 120000},                       // HttpFetch's receive limit
      {60000, 120000, 120000},                       // never past the process-wide deadline
      {5000, 1500, 1500},      {0, 120000, 120000},  // no limit of its own
      {3000, 0, 12000},        {1LL << 40, 0, INT_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RequestDeadlineMs(c.ownMs, c.processMs), c.deadlineMs) << c.ownMs << " " << c.processMs;
  }
}

// A reply that comes after the receive time-out but within the exchange's deadline (four times it) is
// taken when the request waits for its reply to the deadline, as a rent does; otherwise it is lost.
TEST(HttpLimits, AReplyLaterThanTheReceiveTimeOutIsTakenWhenTheRequestWaitsToItsDeadline) {
  CaptureServer server([](const CapturedRequest&) {
    std::this_thread::sleep_for(std::chrono::seconds(4));  // twice the time-out, half the deadline
    return Reply(200, "", "late");
  });
  const std::string url = server.Url("/api/get/phone");
  for (const bool waitToDeadline : {true, false}) {
    SCOPED_TRACE(waitToDeadline);
    HttpObjectFetchArgs args{.url = url, .method = kHttpPost, .body = "a=1"};
    args.timeoutSeconds = 2;
    args.waitForReplyToDeadline = waitToDeadline;
    EXPECT_EQ(HttpObjectFetch(args), waitToDeadline ? "late" : "");
  }
}

TEST(HttpLimits, RepliesOverTheCapFailWhole) {
  LimitsScope limits({1 << 20, 120000});
  CaptureServer server([](const CapturedRequest& r) {
    if (r.Target() == "/endless") {
      return test::Endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                           "400\r\n" + std::string(0x400, 'a') + "\r\n");
    }
    if (r.Target() == "/headers") {
      return test::Endless("HTTP/1.1 200 OK\r\n", "X-Filler: " + std::string(1000, 'h') + "\r\n");
    }
    return Reply(200, "", std::string(r.Target() == "/big" ? (1 << 20) + 1 : (1 << 20) - 200, 'b'));
  });
  for (int routine = 0; routine < 2; ++routine) {
    SCOPED_TRACE(routine);
    EXPECT_EQ(Both(routine, server.Url("/endless")), "");
    if (kHeaderPhaseChecked) {
      EXPECT_EQ(Both(routine, server.Url("/headers")), "");
    }
    EXPECT_EQ(Both(routine, server.Url("/big")), "");
    EXPECT_EQ(Both(routine, server.Url("/fits")).size(), (1u << 20) - 200);
  }
}

// A header block has a bound of its own, far below the reply's: over it the request fails, whatever
// the stack underneath accepts.
TEST(HttpLimits, HeaderBlocksOverTheirCapFail) {
  CaptureServer server([](const CapturedRequest& r) {
    const std::size_t lines = r.Target() == "/over" ? 270 : 200;  // of 1 KiB each
    std::string headers;
    for (std::size_t i = 0; i < lines; ++i) {
      headers += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    }
    return Reply(200, headers, "body");
  });
  ASSERT_LT(200u << 10, platform::kMaxHeaderBlockBytes);
  ASSERT_GT(270u * 1000, platform::kMaxHeaderBlockBytes);
  for (int routine = 0; routine < 2; ++routine) {
    SCOPED_TRACE(routine);
    EXPECT_EQ(Both(routine, server.Url("/under")), "body");
    EXPECT_EQ(Both(routine, server.Url("/over")), "");
  }
}

TEST(HttpLimits, TrickleForeverEndsAtTheTotalDeadline) {
  LimitsScope limits({16 << 20, 1500});
  // A byte every 100 ms: never idle long enough for the phase time-outs. "/head": the header block
  // itself trickles (4.4 s of it); "/body": the head at once, then the body.
  CaptureServer server([](const CapturedRequest& r) {
    return test::Endless("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "x", 100,
                         r.Target() == "/body");
  });
  for (const char* path : {"/head", "/body"}) {
    for (int routine = 0; routine < 2 && (kHeaderPhaseChecked || path[1] == 'b'); ++routine) {
      SCOPED_TRACE(std::string(path) + ", routine " + std::to_string(routine));
      const auto start = Clock::now();
      // HttpFetch hands back what arrived of a failed exchange; HttpObjectFetch nothing.
      const std::string reply = Both(routine, server.Url(path), kHttpGet);
      EXPECT_LT(reply.size(), routine == 0 ? 1u : 100u);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      EXPECT_GE(seconds, 1.45);  // libcurl rounds its timer to the millisecond
      EXPECT_LT(seconds, 3.0);
    }
  }
}

TEST(HttpLimits, BodyIsNotPostedAgainToAnotherOrigin) {
  CaptureServer elsewhere([](const CapturedRequest&) { return Reply(200, "", "elsewhere"); });
  CaptureServer server([&elsewhere](const CapturedRequest& r) {
    if (r.Target() == "/here") {
      return Reply(200, "", "here:" + r.body);
    }
    const std::string target = r.Target() == "/307-same" ? "/here" : elsewhere.Url("/x");
    const int status = r.Target() == "/302-other" ? 302 : (r.Target() == "/308-other" ? 308 : 307);
    return Reply(status, "Location: " + target + "\r\n", "moved");
  });
  for (int routine = 0; routine < 2; ++routine) {
    SCOPED_TRACE(routine);
    const std::size_t before = elsewhere.Requests().size();
    EXPECT_EQ(Both(routine, server.Url("/307-same")), "here:username=u&password=p");
    EXPECT_EQ(Both(routine, server.Url("/307-other")), "");
    EXPECT_EQ(Both(routine, server.Url("/308-other")), "");
    EXPECT_EQ(elsewhere.Requests().size(), before);
    // A 302 turns the POST into a GET without the body.
    EXPECT_EQ(Both(routine, server.Url("/302-other")), "elsewhere");
    ASSERT_FALSE(elsewhere.Requests().empty());
    EXPECT_EQ(elsewhere.Requests().back().Method(), "GET");
    EXPECT_EQ(elsewhere.Requests().back().body, "");
    // A GET may follow anywhere.
    EXPECT_EQ(Both(routine, server.Url("/307-other"), kHttpGet), "elsewhere");
  }
}

}  // namespace
}  // namespace jiema
