// HttpFetch against the capture server: what reaches the wire and what comes back.
#include <gtest/gtest.h>

#include "net/http_fetch.h"
#include "net/http_rules.h"
#include "net_http/capture_server.h"
#include "net_http/wire_expect.h"

namespace jiema {
namespace {

using test::Answer;
using test::CapturedRequest;
using test::CaptureServer;
using test::DefinedLines;
using test::Reply;
using Lines = std::vector<std::string>;

const std::string kAgent(http_rules::kDefaultAgent);

// The EXPECT lets a wrong count be reported while the function still returns a value, which an
// ASSERT could not do here. With no request recorded the result is an empty CapturedRequest, so
// front() is never called on an empty vector and the caller's own checks fail next.
CapturedRequest Only(const CaptureServer& server) {
  const auto requests = server.Requests();
  EXPECT_EQ(requests.size(), 1u);
  return requests.empty() ? CapturedRequest{} : requests.front();
}

TEST(HttpFetchWire, DefaultHeaderBlocks) {
  CaptureServer server;
  const std::string url = server.Url("/api/x?y=1");
  struct Case {
    int method;
    std::string_view headers;
    std::string_view verb;
    Lines defined;
  };
  // The Referer line holds this server's URL only as a stand-by; the loop below swaps in the URL
  // each case really fetches.
  const Lines defaults = {"Accept: */*", "Referer: " + url, "Accept-Language: zh-cn"};
  Lines post = defaults;
  post.push_back("Content-Type: application/x-www-form-urlencoded");
  Lines bearer = {"Authorization: Bearer t"};
  bearer.insert(bearer.end(), defaults.begin(), defaults.end());
  // Expected lines are in wire order: the caller's lines go first, then the defaults, with
  // Content-Type last and only for a POST. Methods outside the known range, here 9 and -1, go out
  // as GET.
  const Case cases[] = {
      {0, "", "GET", defaults},
      {1, "", "POST", post},
      {9, "", "GET", defaults},
      {-1, "", "GET", defaults},
      {0, "Authorization:Bearer t", "GET", bearer},
      {3, "", "PUT", defaults},  // no default content type but for POST
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + std::string(c.headers));
    // A fresh server for each case keeps Only() exact, since it expects one request in the whole
    // life of the server.
    CaptureServer one;
    const std::string target = one.Url("/api/x?y=1");
    EXPECT_EQ(HttpFetch(target, c.method, "", nullptr, nullptr, c.headers), "ok");
    const CapturedRequest request = Only(one);
    EXPECT_EQ(request.requestLine, std::string(c.verb) + " /api/x?y=1 HTTP/1.1");
    // The port differs from server to server and Referer repeats the full URL, so the expected
    // Referer has to be rebuilt from this case's target before the comparison.
    Lines expected = c.defined;
    for (std::string& line : expected) {
      if (line.starts_with("Referer: ")) {
        line = "Referer: " + target;
      }
    }
    EXPECT_EQ(DefinedLines(request), expected);
    EXPECT_EQ(request.Values("User-Agent"), Lines{kAgent});
  }
}

TEST(HttpFetchWire, CallerLineSpelling) {
  CaptureServer server;
  HttpFetch(server.Url("/"), 0, "", nullptr, nullptr, "authorization:Bearer t");
  // What the transport adds by itself is filtered out, which leaves the caller's line in front.
  // The ASSERT below stops the test before lines[0] could be read from an empty list.
  const Lines lines = Only(server).LinesWithout(test::kTransportLines);
  ASSERT_FALSE(lines.empty());
#ifdef _WIN32
  // WinINet parses the block it is given and writes every line as "Name: value".
  EXPECT_EQ(lines[0], "Authorization: Bearer t");
#else
  EXPECT_EQ(lines[0], "Authorization:Bearer t");  // the block goes out as built
#endif
}

TEST(HttpFetchWire, Bodies) {
  struct Case {
    int method;
    std::string body;
    std::string byteBody;
    std::string headers;
    std::string sent;
    Lines contentType;
  };
  // A non-empty byte body wins over the text body, and a caller's Content-Type in any letter case
  // suppresses the default one. The byte strings are built with an explicit length of 3, because a
  // plain literal would end at the embedded zero byte.
  const Case cases[] = {
      {1, "a=1", "", "", "a=1", {"application/x-www-form-urlencoded"}},
      {1, "a=1", "", "content-type: text/plain", "a=1", {"text/plain"}},
      {0, "a=1", "", "", "", {}},  // GET sends no body
      {3, "put-me", "", "", "put-me", {}},
      {1, "text", std::string("\x01\x00\xff", 3), "", std::string("\x01\x00\xff", 3),
       {"application/x-www-form-urlencoded"}},
      {1, "", "", "", "", {"application/x-www-form-urlencoded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + c.body);
    CaptureServer server;
    // HttpFetch takes the byte body by pointer and may write to it, so each case passes its own
    // copy rather than the constant table entry.
    std::string byteBody = c.byteBody;
    HttpFetch(server.Url("/b"), c.method, c.body, nullptr, nullptr, c.headers, nullptr, false, &byteBody);
    const CapturedRequest request = Only(server);
    EXPECT_EQ(request.body, c.sent);
    EXPECT_EQ(request.Values("Content-Type"), c.contentType);
    // These two checks are for methods that send a body. An empty POST still has to announce
    // Content-Length: 0, and the byte body then stays empty.
    if (c.method != 0) {
      EXPECT_EQ(byteBody, c.sent);  // an empty byte body was filled from the text body
      EXPECT_EQ(request.Values("Content-Length"), Lines{std::to_string(c.sent.size())});
    }
    EXPECT_TRUE(request.Values("Expect").empty());
    EXPECT_EQ(request.Values("Accept").size(), 1u);
  }
}

TEST(HttpFetchWire, CookiesSuppliedAreSentAndMerged) {
  // The reply replaces a, and its d=deleted marks a cookie to drop. Merged with the sent "a=0;
  // c=3", that gives "a=1; c=3": the received a comes first, c is kept from the request, and d
  // never appears.
  CaptureServer server([](const CapturedRequest&) {
    return Reply(200, "Set-Cookie: a=1; path=/\r\nSet-Cookie: d=deleted\r\n", "body");
  });
  std::string cookies = "a=0; c=3";
  std::string returnedCookies = "untouched";
  std::string returnedHeaders;
  EXPECT_EQ(HttpFetch(server.Url("/c"), 0, "", &cookies, &returnedCookies, "", &returnedHeaders), "body");
  // The request carries the cookies as they were before the call; the merge touches the caller's
  // string only once the reply is in.
  EXPECT_EQ(Only(server).Values("Cookie"), Lines{"a=0; c=3"});
  EXPECT_EQ(cookies, "a=1; c=3");
  EXPECT_EQ(returnedCookies, "a=1; c=3");
  // The returned block begins with the status line here, whereas HttpObjectFetch returns the
  // header lines alone.
  EXPECT_TRUE(returnedHeaders.starts_with("HTTP/1.1 200")) << returnedHeaders;
  EXPECT_NE(returnedHeaders.find("Set-Cookie: a=1; path=/\r\n"), std::string::npos);
}

TEST(HttpFetchWire, CookieCollectionAndWholeCookieLine) {
  CaptureServer server([](const CapturedRequest&) {
    return Reply(200, "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n");
  });
  // Supplied (so no platform store is involved) but not merged: the reply's cookies only.
  std::string cookies = "Cookie: z=9";
  std::string returnedCookies;
  // The last argument turns merging off: the caller's string stays as it was, and the returned
  // cookies are built from the two Set-Cookie lines, without z=9.
  HttpFetch(server.Url("/"), 0, "", &cookies, &returnedCookies, "", nullptr, false, nullptr, "", false);
  EXPECT_EQ(returnedCookies, "a=1; b=2");
  EXPECT_EQ(cookies, "Cookie: z=9");
  // The caller already wrote the "Cookie: " prefix, so it must not be added a second time; the
  // value on the wire is just z=9.
  EXPECT_EQ(Only(server).Values("Cookie"), Lines{"z=9"});
}

TEST(HttpFetchWire, NoCookieLineWhenNoneSupplied) {
  CaptureServer server;
  // The starting value shows that the output is overwritten with an empty string, not merely left
  // alone, when there are no cookies.
  std::string returnedCookies = "x";
  HttpFetch(server.Url("/"), 1, "a=1", nullptr, &returnedCookies);
  EXPECT_TRUE(Only(server).Values("Cookie").empty());
  EXPECT_EQ(returnedCookies, "");
}

TEST(HttpFetchWire, Redirects) {
  CaptureServer server([](const CapturedRequest& r) {
    if (r.Target() == "/from") {
      return Reply(302, "Location: /to\r\n", "moved");
    }
    return Reply(200, "", "arrived");
  });
  std::string headers;
  // The followed redirect reports only the final reply: body and status line both come from /to,
  // and nothing of the 302 is left in the headers.
  EXPECT_EQ(HttpFetch(server.Url("/from"), 0, "", nullptr, nullptr, "", &headers), "arrived");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 200")) << headers;
  // With the redirect switched off, the 302 itself is the result, including its body.
  EXPECT_EQ(HttpFetch(server.Url("/from"), 0, "", nullptr, nullptr, "", &headers, true), "moved");
  EXPECT_TRUE(headers.starts_with("HTTP/1.1 302")) << headers;
  // Two requests for the followed redirect and one for the unfollowed one; a fourth would mean
  // that the second call had gone on to /to.
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(HttpFetchWire, ErrorStatusBodyIsReturned) {
  // An HTTP error status is still a completed exchange, so its body comes back like any other.
  // Empty bytes are kept for exchanges that failed, or for replies without a body.
  CaptureServer server([](const CapturedRequest&) { return Reply(404, "", "not here"); });
  EXPECT_EQ(HttpFetch(server.Url("/missing")), "not here");
}

TEST(HttpFetchWire, OversizedHeaderBlockIsNotReturned) {
  // The filler line alone is over 6000 bytes. The header output is then cleared instead of holding
  // a cut-off block, while the body is returned as usual.
  CaptureServer server([](const CapturedRequest&) { return Reply(200, "X-Big: " + std::string(6000, 'b') + "\r\n"); });
  std::string headers = "old";
  EXPECT_EQ(HttpFetch(server.Url("/"), 0, "", nullptr, nullptr, "", &headers), "ok");
  EXPECT_EQ(headers, "");
}

TEST(HttpFetchWire, FailuresGiveEmptyBytes) {
  // The old values prove that a failed call clears the header output and does not leave a previous
  // result for the caller to mistake for a new one.
  std::string headers = "old";
  std::string cookies = "a=1";
  std::string returned = "old";
  EXPECT_EQ(HttpFetch("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/", 1, "a=1", &cookies, &returned,
                      "", &headers),
            "");
  EXPECT_EQ(headers, "");
  EXPECT_EQ(returned, "a=1");  // nothing received: the merge keeps what was sent

  CaptureServer resetting([](const CapturedRequest&) { return test::Reset(); });
  EXPECT_EQ(HttpFetch(resetting.Url("/")), "");

  // TLS towards a server that speaks plain HTTP: the handshake fails.
  auto plain = CaptureServer::Greeting("HTTP/1.1 400 Bad Request\r\n\r\n");
  EXPECT_EQ(HttpFetch("https://127.0.0.1:" + std::to_string(plain->Port()) + "/"), "");
}

TEST(HttpFetchWire, SchemelessUrlGoesOverPlainHttp) {
  CaptureServer server;
  const std::string url = "127.0.0.1:" + std::to_string(server.Port()) + "/api/version/check";
  EXPECT_EQ(HttpFetch(url), "ok");
  const CapturedRequest request = Only(server);
  EXPECT_EQ(request.requestLine, "GET /api/version/check HTTP/1.1");
  EXPECT_EQ(request.Values("Referer"), Lines{url});  // the URL exactly as passed
}

TEST(HttpFetchWire, ProxySeesTheRequest) {
  CaptureServer proxy([](const CapturedRequest&) { return Reply(200, "", "via proxy"); });
  // The .example domain is reserved and has no real host, so "via proxy" can only come from the
  // capture server standing in as the proxy.
  EXPECT_EQ(HttpFetch("http://proxied.example/p?q=1", 1, "a=1", nullptr, nullptr, "", nullptr, false, nullptr,
                      "127.0.0.1:" + std::to_string(proxy.Port())),
            "via proxy");
  const CapturedRequest request = Only(proxy);
  // A proxy needs the absolute URL in the request line to know where to forward; a direct request
  // carries only the path and query.
  EXPECT_EQ(request.requestLine, "POST http://proxied.example/p?q=1 HTTP/1.1");
  EXPECT_EQ(request.body, "a=1");
}

}  // namespace
}  // namespace jiema
