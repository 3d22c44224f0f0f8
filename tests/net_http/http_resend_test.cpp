// A request marked as one that may be sent again (a poll, a release) goes out once more when the
// kept connection closes without a reply. This is the libcurl transport's own: the Windows stacks keep
// their connections themselves and send such a request once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "net/http_fetch.h"
#include "net/http_object_fetch.h"
#include "net_http/capture_server.h"

namespace jiema {
namespace {

using test::CapturedRequest;
using test::CaptureServer;
using test::Reply;

// Only once: a second loss ends it like any lost reply.
TEST(HttpConnection, RequestThatMaySendAgainGoesOutOnceMore) {
  struct Case {
    const char* name;
    int drops;  // requests dropped after the first, which is answered
    const char* reply;
    std::size_t received;
  };
  const Case cases[] = {
      {"one lost reply", 1, "ok", 3},
      {"two lost replies", 2, "", 3},
  };
  for (const Case& c : cases) {
    for (int routine = 0; routine < 2; ++routine) {
      SCOPED_TRACE(std::string(c.name) + ", routine " + std::to_string(routine));
      std::atomic<int> seen{0};
      CaptureServer server([&seen, &c](const CapturedRequest&) {
        const int n = ++seen;
        return n >= 2 && n < 2 + c.drops ? test::Hangup() : Reply(200, "", "ok");
      });
      auto call = [&] {
        const std::string url = server.Url("/api/get/message");
        return routine == 0
                   ? HttpObjectFetch(
                         {.url = url, .method = kHttpPost, .body = "order_id=1", .mayResend = true})
                   : HttpFetch({.url = url, .method = kHttpPost, .body = "order_id=1", .mayResend = true});
      };
      EXPECT_EQ(call(), "ok");
      EXPECT_EQ(call(), c.reply);
      EXPECT_EQ(server.Requests().size(), c.received);
    }
  }
}

}  // namespace
}  // namespace jiema
