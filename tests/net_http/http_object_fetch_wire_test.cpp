// HttpObjectFetch against the capture server: what reaches the wire and what comes back.
#include <gtest/gtest.h>

#include "net/http_object_fetch.h"
#include "net/http_rules.h"
#include "net_http/capture_server.h"
#include "net_http/wire_expect.h"

namespace jiema {
namespace {

using test::CapturedRequest;
using test::CaptureServer;
using test::DefinedLines;
using test::Reply;
using Lines = std::vector<std::string>;

// HttpObjectFetch sets User-Agent among its own header lines, so it is compared in sequence with
// the others, between Accept-Language and Content-Type.
const std::string kAgentLine = "User-Agent: " + std::string(http_rules::kDefaultAgent);

// Checks that exactly one request arrived and hands it back. When there was none, an empty request
// is returned, so the later comparisons fail normally instead of reading past an empty vector.
CapturedRequest Only(const CaptureServer& server) {
  const auto requests = server.Requests();
  EXPECT_EQ(requests.size(), 1u);
  return requests.empty() ? CapturedRequest{} : requests.front();
}

// The lines the routine set; User-Agent is one of them here.
Lines SetLines(const CapturedRequest& request) {
  // Host, Content-Length and Connection are left out because the transport may write them itself.
  // The rest is put in one spelling, so that "Name:value" and "Name: value" compare as equal on
  // either platform.
  return test::CanonicalLines(request.LinesWithout({"Host", "Content-Length", "Connection"}));
}

TEST(HttpObjectFetchWire, DefaultHeaderBlocks) {
  struct Case {
    int method;
    std::string headers;
    std::string verb;
    Lines before;  // caller lines, then the defaults
    bool contentType;
  };
  // Methods 9 and -1 fall back to GET and therefore get no Content-Type. In the last row the
  // caller's Authorization line has to stand before all the defaults.
  const Case cases[] = {
      {1, "", "POST", {}, true},
      {0, "", "GET", {}, false},
      {9, "", "GET", {}, false},
      {-1, "", "GET", {}, false},
      {1, "Authorization:Bearer tok", "POST", {"Authorization: Bearer tok"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + c.headers);
    CaptureServer server;
    const std::string url = server.Url("/api/get/phone");
    EXPECT_EQ(HttpObjectFetch(url, c.method, "", nullptr, nullptr, c.headers), "ok");
    const CapturedRequest request = Only(server);
    EXPECT_EQ(request.requestLine, c.verb + " /api/get/phone HTTP/1.1");
    // Order matters in this comparison: the caller's lines, the four fixed defaults, then
    // Content-Type for a POST.
    Lines expected = c.before;
    for (const std::string& line : {std::string("Accept: */*"), "Referer: " + url, std::string("Accept-Language: zh-cn"),
                                    kAgentLine}) {
      expected.push_back(line);
    }
    if (c.contentType) {
      expected.push_back("Content-Type: application/x-www-form-urlencoded");
    }
    EXPECT_EQ(SetLines(request), expected);
  }
}

TEST(HttpObjectFetchWire, CallerHeadersNamesAndConnection) {
  CaptureServer server;
  // Three caller lines with different fates: accept replaces the default Accept, x-requested-with
  // gets its capitals, and keep-alive is not passed on as a header.
  HttpObjectFetch(server.Url("/"), 0, "", nullptr, nullptr,
                  "accept: text/html\r\nx-requested-with: a\r\nConnection: keep-alive");
  CapturedRequest request = Only(server);
  // A single value shows that the lower-case caller line was recognised and no default Accept was
  // added beside it.
  EXPECT_EQ(request.Values("Accept"), Lines{"text/html"});
  const Lines lines = SetLines(request);
  // at() throws when a line is absent, which the test framework reports as a failure of this test.
  EXPECT_EQ(lines.at(0), "Accept: text/html");
  EXPECT_EQ(lines.at(1), "X-Requested-With: a");
#ifndef _WIN32
  // WinHTTP writes "Connection: Keep-Alive" itself; libcurl writes no Connection line.
  EXPECT_TRUE(request.Values("Connection").empty());
#endif

  CaptureServer closing;
  // Unlike keep-alive, close is a real request to the server, so it must reach the wire.
  HttpObjectFetch(closing.Url("/"), 0, "", nullptr, nullptr, "Connection: close");
  EXPECT_EQ(Only(closing).Values("Connection"), Lines{"close"});
}

TEST(HttpObjectFetchWire, Bodies) {
  struct Case {
    int method;
    std::string body;
    std::string byteBody;
    std::string sent;
  };
  // In the second row two double-byte characters, four bytes, become two three-byte UTF-8
  // sequences, six bytes. The third row shows that a byte body replaces the text and is not
  // converted: its last byte, \xc4, arrives unchanged, as does the zero byte in the middle.
  const Case cases[] = {
      {1, "a=1&b=2", "", "a=1&b=2"},
      {1, "\xc4\xe3\xba\xc3", "", "\xe4\xbd\xa0\xe5\xa5\xbd"},  // a text body goes out as UTF-8
      {1, "text", std::string("\x01\x00\xc4", 3), std::string("\x01\x00\xc4", 3)},
      {3, "put", "", "put"},
  };
  for (const Case& c : cases) {
    CaptureServer server;
    HttpObjectFetch(server.Url("/"), c.method, c.body, nullptr, nullptr, "", nullptr, nullptr, false, c.byteBody);
    const CapturedRequest request = Only(server);
    EXPECT_EQ(request.body, c.sent);
    EXPECT_TRUE(request.Values("Expect").empty());
    // The default content type belongs to POST alone, so the PUT row must have none.
    EXPECT_EQ(request.Values("Content-Type").size(), c.method == 1 ? 1u : 0u);
  }
}

TEST(HttpObjectFetchWire, CookiesGivenSentAndMerged) {
  // Worked through: b=3 replaces b=2, c=4 is new, and a=deleted removes a=1. Received cookies come
  // first in the result, which gives "b=3; c=4".
  CaptureServer server([](const CapturedRequest&) {
    return Reply(200, "Set-Cookie: b=3; path=/\r\nSet-Cookie: c=4\r\nSet-Cookie: a=deleted\r\n");
  });
  std::string cookies = "a=1; b=2";
  std::string returnedCookies;
  std::string returnedHeaders;
  int status = 0;
  HttpObjectFetch(server.Url("/"), 1, "x", &cookies, &returnedCookies, "", &returnedHeaders, &status);
  EXPECT_EQ(Only(server).Values("Cookie"), Lines{"a=1; b=2"});
  EXPECT_EQ(cookies, "b=3; c=4");
  EXPECT_EQ(returnedCookies, "b=3; c=4");
  EXPECT_EQ(status, 200);
  // Header lines only, no status line.
  EXPECT_TRUE(returnedHeaders.starts_with("Set-Cookie: b=3; path=/\r\n")) << returnedHeaders;
}

TEST(HttpObjectFetchWire, CookieMarkerRemovedAndNotMerged) {
  CaptureServer server([](const CapturedRequest&) { return Reply(200, "Set-Cookie: n=v\r\n"); });
  // Only the marker "Cookie:" is cut from the caller's string, so the space after it stays and the
  // string becomes " a=1". This happens even though merging is off.
  std::string cookies = "Cookie: a=1";
  std::string returnedCookies;
  HttpObjectFetch({.url = server.Url("/"), .cookies = &cookies, .returnedCookies = &returnedCookies,
                   .mergeCookies = false});
  EXPECT_EQ(cookies, " a=1");
  EXPECT_EQ(returnedCookies, "n=v");
  // The leading space left in the cookie string may or may not survive the transport, so the line
  // is put in canonical form before it is compared. The size check protects sent[0].
  const Lines sent = Only(server).Values("Cookie");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(test::Canonical("Cookie:" + sent[0]), "Cookie: a=1");
}

TEST(HttpObjectFetchWire, RedirectsAndStatus) {
  CaptureServer server([](const CapturedRequest& r) {
    if (r.Target() == "/from") {
      return Reply(302, "Location: /to\r\n", "moved");
    }
    return Reply(404, "", "missing");
  });
  int status = 0;
  // Following the redirect yields the status of the last reply, 404 from /to, not the 302 that led
  // there.
  EXPECT_EQ(HttpObjectFetch({.url = server.Url("/from"), .status = &status}), "missing");
  EXPECT_EQ(status, 404);
  EXPECT_EQ(HttpObjectFetch({.url = server.Url("/from"), .status = &status, .noRedirect = true}), "moved");
  EXPECT_EQ(status, 302);
}

TEST(HttpObjectFetchWire, FailuresGiveEmptyResultAndStatusZero) {
  CaptureServer stalling([](const CapturedRequest&) { return test::Stall(); });
  std::string headers = "old";
  // A value that no reply could produce, so that the 0 found afterwards must have been written by
  // the failed call.
  int status = -5;
  // The one-second limit keeps the test short; the server accepts the request and never answers.
  EXPECT_EQ(HttpObjectFetch({.url = stalling.Url("/login"), .method = 1, .body = "u=1", .returnedHeaders = &headers,
                             .status = &status, .timeoutSeconds = 1}),
            "");
  EXPECT_EQ(headers, "");
  EXPECT_EQ(status, 0);

  // Set again before the next failure, or the 0 left by the previous call would satisfy the check.
  status = -5;
  EXPECT_EQ(HttpObjectFetch({.url = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/",
                             .status = &status}),
            "");
  EXPECT_EQ(status, 0);

  auto plain = CaptureServer::Greeting("HTTP/1.1 400 Bad Request\r\n\r\n");
  EXPECT_EQ(HttpObjectFetch({.url = "https://127.0.0.1:" + std::to_string(plain->Port()) + "/", .status = &status}),
            "");
  EXPECT_EQ(status, 0);
}

TEST(HttpObjectFetchWire, ProxyWithCredentials) {
  CaptureServer proxy([](const CapturedRequest&) { return Reply(200, "", "via proxy"); });
  const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());
  EXPECT_EQ(HttpObjectFetch({.url = "http://proxied.example/login",
                             .method = 1,
                             .body = "a=1",
                             .proxy = address,
                             .proxyUser = "user",
                             .proxyPassword = "pass"}),
            "via proxy");
  const CapturedRequest request = Only(proxy);
  EXPECT_EQ(request.requestLine, "POST http://proxied.example/login HTTP/1.1");
  // Basic credentials are the base64 form of user, colon and password. The proxy never asks for
  // them with a 407, and Only() allows a single request, so they must be sent unprompted the first
  // time.
  EXPECT_EQ(request.Values("Proxy-Authorization"), Lines{"Basic dXNlcjpwYXNz"});
  EXPECT_EQ(request.body, "a=1");
}

TEST(HttpObjectFetchWire, SharedObjectKeepsCookiesAndTimeouts) {
  CaptureServer server([](const CapturedRequest& r) {
    return r.Target() == "/set" ? Reply(200, "Set-Cookie: sid=42; path=/\r\n") : Reply(200);
  });
  // The calls below build on one another: the first reply stores the cookie in this object, and
  // each call starts from the time-outs the one before it left.
  HttpObject object;
  ASSERT_TRUE(object.Valid());
  HttpObjectFetch({.url = server.Url("/set"), .sharedObject = &object});
  EXPECT_EQ(object.timeouts.sendMs, 15000);  // not given: 15 s for every phase
  HttpObjectFetch({.url = server.Url("/none"), .timeoutSeconds = 3, .sharedObject = &object});
  EXPECT_EQ(object.timeouts.connectMs, 3000);
  HttpObjectFetch({.url = server.Url("/use"), .timeoutSeconds = -1, .sharedObject = &object});
  EXPECT_EQ(object.timeouts.receiveMs, 3000);  // -1 left them as they were
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The first request went out before sid was set. The other two carry it, although the second
  // reply set no cookie, so it is the shared object that remembers it.
  EXPECT_TRUE(requests[0].Values("Cookie").empty());
  EXPECT_EQ(requests[1].Values("Cookie"), Lines{"sid=42"});
  EXPECT_EQ(requests[2].Values("Cookie"), Lines{"sid=42"});

  // A new object knows nothing of them.
  HttpObjectFetch({.url = server.Url("/use")});
  EXPECT_TRUE(server.Requests().back().Values("Cookie").empty());
}

}  // namespace
}  // namespace jiema
