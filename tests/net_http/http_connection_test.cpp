// What both routines do with the connection underneath: reuse, no repeated send of a request whose
// reply was lost, and time-outs that end a silent exchange on time but not a slow live one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "net/http_fetch.h"
#include "net/http_object_fetch.h"
#include "net_http/capture_server.h"

namespace jiema {
namespace {

using test::CapturedRequest;
using test::CaptureServer;
using test::Reply;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(HttpConnection, BothRoutinesReuseOneConnection) {
  CaptureServer server([](const CapturedRequest&) { return Reply(200, "", "ok"); });
  const std::string url = server.Url("/api/get/message");
  for (int i = 0; i < 4; ++i) {
    // A new object each time, as the service client's posts make.
    EXPECT_EQ(HttpObjectFetch(url, kHttpPost, "a=1", nullptr, nullptr, "Authorization:Bearer t"), "ok");
    EXPECT_EQ(HttpFetch(url, kHttpPost, "b=2", nullptr, nullptr, "Authorization:Bearer t"), "ok");
  }
  EXPECT_EQ(server.Requests().size(), 8u);
  EXPECT_LT(server.ConnectionCount(), 3u) << "connections for 8 requests";
}

// The second request on a kept connection is read by the server, which then drops the connection
// without a reply (a reset, or an orderly close), as a server that crashed after acting on it would.
// Only a GET may be sent again.
TEST(HttpConnection, LostReplyOnAReusedConnectionIsNotSentAgain) {
  for (const bool reset : {true, false}) {
    for (const int method : {kHttpPost, kHttpPut, kHttpGet}) {
      for (int routine = 0; routine < 2; ++routine) {
        std::atomic<int> seen{0};
        CaptureServer server([&seen, reset](const CapturedRequest&) {
          return ++seen != 2 ? Reply(200, "", "ok") : (reset ? test::Reset() : test::Hangup());
        });
        auto call = [&] {
          const std::string url = server.Url("/api/get/phone");
          return routine == 0 ? HttpObjectFetch(url, method, "platform_id=3")
                              : HttpFetch(url, method, "platform_id=3");
        };
        SCOPED_TRACE(std::string(reset ? "reset" : "close") + ", method " + std::to_string(method) +
                     ", routine " + std::to_string(routine));
        EXPECT_EQ(call(), "ok");
        const std::string second = call();
        const std::size_t received = server.Requests().size();
        if (method == kHttpGet) {
          EXPECT_EQ(second == "ok", received == 3u) << received;
        } else {
          EXPECT_EQ(second, "");
          EXPECT_EQ(received, 2u);
        }
      }
    }
  }
}

// How late past its limit an attempt may end here. The transport wakes at the limit itself (a few
// milliseconds late when idle); the margin is for sanitizer builds on a machine busy with other
// tests (1 s was once exceeded under ASan with two builds running). The old transport was 6 to 8 s
// late, so the fault still shows.
constexpr double kLateBy = 2.0;

TEST(HttpConnection, SilentServerEndsTheAttemptAtTheTimeOut) {
  CaptureServer silent([](const CapturedRequest&) { return test::Stall(); });
  const std::string url = silent.Url("/api/auth/login");
  // Login's 3 s and the default 15 s, side by side.
  auto timed = [&url](int seconds) {
    return std::async(std::launch::async, [&url, seconds] {
      const auto start = Clock::now();
      const std::string reply = HttpObjectFetch({.url = url, .method = 1, .timeoutSeconds = seconds});
      return std::make_pair(reply, SecondsSince(start));
    });
  };
  auto login = timed(3);
  auto poll = timed(0);
  const auto [loginReply, loginSeconds] = login.get();
  const auto [pollReply, pollSeconds] = poll.get();
  EXPECT_EQ(loginReply, "");
  EXPECT_GE(loginSeconds, 3.0);
  EXPECT_LT(loginSeconds, 3.0 + kLateBy);
  EXPECT_EQ(pollReply, "");
  EXPECT_GE(pollSeconds, 15.0);
  EXPECT_LT(pollSeconds, 15.0 + kLateBy);
}

// A reply that keeps trickling in (a byte every 200 ms, never ending) is cut at four times the
// request's own time-out, not at the process-wide deadline of minutes, nor by the "no byte for 1 s"
// limit: the server went on sending for more than twice that limit (a cut by it would come after at
// most 1 s, five bytes at this pace). HttpFetch, whose per-byte limit is the stack's, given the same
// time-out for its deadline, ends the same way.
TEST(HttpConnection, TricklingReplyEndsAtFourTimesTheRequestsTimeOut) {
  for (const bool byObject : {true, false}) {
    SCOPED_TRACE(byObject ? "HttpObjectFetch" : "HttpFetch");
    CaptureServer trickle([](const CapturedRequest&) {
      return test::Endless("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "x", 200, true);
    });
    const std::string url = trickle.Url("/api/version");
    const auto start = Clock::now();
    const std::string reply = byObject ? HttpObjectFetch({.url = url, .timeoutSeconds = 1})
                                       : HttpFetch({.url = url, .timeoutSeconds = 1});
    // HttpFetch hands back what arrived of a failed exchange; HttpObjectFetch nothing.
    EXPECT_LT(reply.size(), byObject ? 1u : 100000u);
    EXPECT_LT(SecondsSince(start), 4.0 + kLateBy);
    EXPECT_GE(trickle.StreamedBytes(), 10u);
  }
}

TEST(HttpConnection, SlowLiveReplyIsNotCutButASilenceAfterItIs) {
  // 53 bytes, one every 70 ms: 3.7 s in all, longer than the 3 s limit, but never 3 s without a byte.
  CaptureServer slow([](const CapturedRequest& r) {
    if (r.Target() == "/slow") {
      return test::Paced(Reply(200, "", "0123456789"), 70);
    }
    // The head and half the body, then silence.
    return test::Endless("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234", "");
  });
  auto start = Clock::now();
  EXPECT_EQ(HttpObjectFetch({.url = slow.Url("/slow"), .timeoutSeconds = 3}), "0123456789");
  EXPECT_GT(SecondsSince(start), 3.0);

  start = Clock::now();
  EXPECT_EQ(HttpObjectFetch({.url = slow.Url("/half"), .timeoutSeconds = 3}), "");
  EXPECT_GE(SecondsSince(start), 3.0);
  EXPECT_LT(SecondsSince(start), 3.0 + kLateBy);
}

}  // namespace
}  // namespace jiema
