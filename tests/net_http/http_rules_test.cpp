#include "net/http_rules.h"

#include <gtest/gtest.h>

#include "net/http_cookies.h"

namespace jiema {
namespace {

using namespace http_rules;

// Numbers outside the table give GET instead of an error; 7 is a valid entry, while 9 and -1 are
// not.
TEST(HttpRules, MethodClampingAndVerbs) {
  EXPECT_EQ(MethodVerb(9), "GET");
  EXPECT_EQ(MethodVerb(-1), "GET");
  EXPECT_EQ(MethodVerb(1), "POST");
  EXPECT_EQ(MethodVerb(7), "CONNECT");
}

TEST(HttpRules, UrlParts) {
  struct Case {
    std::string_view url, authority, host;
    int port;
    std::string_view path;
    bool secure;
  };
  const Case cases[] = {
      {"Api.Example.com/api/version/check", "api.example.com", "api.example.com", 80, "/api/version/check",
       false},
      {"https://Api.Example.com:8443/a?b=1", "api.example.com:8443", "api.example.com", 8443, "/a?b=1", true},
      {"https://host.cn", "host.cn", "host.cn", 443, "/", true},
      {"HTTP://host.cn/P/Q?X=Y", "host.cn", "host.cn", 80, "/P/Q?X=Y", false},
      {"http://127.0.0.1:8080", "127.0.0.1:8080", "127.0.0.1", 8080, "/", false},
      // A host that also occurs inside the scheme: the path is still found after the host.
      {"http://t/x", "t", "t", 80, "/x", false},
      // "https" without "://": no TLS, yet the port rule looks only at the first five letters.
      {"httpsite.cn/x", "httpsite.cn", "httpsite.cn", 443, "/x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const UrlParts parts = SplitUrl(c.url);
    EXPECT_EQ(parts.authority, c.authority);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.secure, c.secure);
  }
}

TEST(HttpRules, HeaderNameNormalisation) {
  // The first letter of each part between hyphens is raised and the others are left alone, so
  // CONTENT-TYPE does not become Content-Type. Values are never changed. Lines without a colon and
  // blank lines are dropped, and so is the final CR LF.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"content-type: x", "Content-Type: x"},
      {"CONTENT-TYPE: x", "CONTENT-TYPE: x"},
      {"x-requested-with: a-b", "X-Requested-With: a-b"},
      {"authorization:bearer t\r\nno colon here\r\naccept: */*", "Authorization:bearer t\r\nAccept: */*"},
      {"", ""},
      {"\r\n\r\naccept: a\r\n", "Accept: a"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(NormaliseHeaderNames(in), out) << in;
  }
}

TEST(HttpRules, AgentString) {
  EXPECT_EQ(AgentFromHeaders(""), kDefaultAgent);
  // The name is found without regard to case, on any line, and the spaces around the value are
  // trimmed.
  EXPECT_EQ(AgentFromHeaders("a: b\r\nuser-agent:  Foo/1 \r\nc: d"), "Foo/1");
  EXPECT_EQ(AgentFromHeaders("User-Agent:   "), kDefaultAgent);  // empty value: the default
}

TEST(HttpRules, FetchHeaderCompletion) {
  const std::string url = "host.cn/x";
  struct Case {
    std::string_view headers;
    int method;
    std::string expected;
  };
  const std::string tail = "\r\nReferer: " + url + "\r\nAccept-Language: zh-cn";
  // Each default is added only if the caller has no line of that name, in any case; the last row
  // has all three and comes back untouched. An empty input must not begin with a CR LF, and PUT
  // gets no Content-Type.
  const Case cases[] = {
      {"", 0, "Accept: */*" + tail.substr(0)},
      {"", 1, "Accept: */*" + tail + "\r\nContent-Type: application/x-www-form-urlencoded"},
      {"", 3, "Accept: */*" + tail},
      {"Authorization:Bearer t", 0, "Authorization:Bearer t\r\nAccept: */*" + tail},
      {"Content-Type: text/plain", 1, "Content-Type: text/plain\r\nAccept: */*" + tail},
      {"accept: a\r\nreferer: r\r\naccept-language: en", 0, "accept: a\r\nreferer: r\r\naccept-language: en"},
  };
  for (const Case& c : cases) {
    std::string headers(c.headers);
    CompleteFetchHeaders(headers, url, c.method);
    EXPECT_EQ(headers, c.expected) << c.headers;
  }
}

TEST(HttpRules, ObjectHeaderCompletionAndList) {
  std::string headers = "Authorization:Bearer tok";
  CompleteObjectHeaders(headers, "http://h/x", 1);
  const auto list = ObjectHeaderList(NormaliseHeaderNames(headers));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Authorization", "Bearer tok"},
      {"Accept", "*/*"},
      {"Referer", "http://h/x"},
      {"Accept-Language", "zh-cn"},
      {"User-Agent", std::string(kDefaultAgent)},
      {"Content-Type", "application/x-www-form-urlencoded"},
  };
  EXPECT_EQ(list, expected);

  std::string get;
  CompleteObjectHeaders(get, "u", 0);
  EXPECT_FALSE(ContainsNoCase(get, "Content-Type"));
  // Starting from an empty string, this variant leaves a CR LF in front, unlike
  // CompleteFetchHeaders. That does no harm once the text is normalised, since blank lines are
  // dropped there.
  EXPECT_TRUE(get.starts_with("\r\nAccept: */*"));

  // keep-alive is never set, any other Connection value is; a single line needs no CR LF.
  const auto connection = ObjectHeaderList("Connection: keep-alive\r\nConnection: close\r\n\r\n x : y ");
  const std::vector<std::pair<std::string, std::string>> expectedConnection = {{"Connection", "close"},
                                                                               {"x", "y"}};
  EXPECT_EQ(connection, expectedConnection);
  EXPECT_EQ(ObjectHeaderList("A:b").size(), 1u);
  EXPECT_TRUE(ObjectHeaderList("").empty());
}

TEST(HttpRules, RequestFlagsAndProxyList) {
  // Reload and no cache write always (INTERNET_FLAG_RELOAD 0x80000000, _NO_CACHE_WRITE 0x04000000).
  EXPECT_EQ(FetchRequestFlags(false, false, false), 0x84004000u);
  EXPECT_EQ(FetchRequestFlags(true, true, true), 0x84A80000u);
  EXPECT_EQ(FetchProxyList("", true), "");
  EXPECT_EQ(FetchProxyList("p:8", true), "p:8");
  EXPECT_EQ(FetchProxyList("p:8", false), "http=p:8");
}

TEST(HttpRules, Base64AndBasicCredentials) {
  // One leftover byte gives two characters and "==", two give three and "=", and a full group of
  // three needs no padding. The last row has bytes above 0x7f, which would index the alphabet
  // wrongly if treated as negative.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Base64(in), out);
  }
  EXPECT_EQ(BasicCredentials("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(HttpRules, CaseInsensitiveSearchKeepsDoubleByteCharacters) {
  // "\xb0\x41" is one double-byte character whose second byte is the letter A.
  EXPECT_EQ(LowerAscii("AB\xb0\x41Z"), "ab\xb0\x41z");
  EXPECT_EQ(FindNoCase("\xb0\x41"
                       "a",
                       "a"),
            2u);
}

TEST(HttpCookies, CollectSetCookies) {
  using http_cookies::CollectSetCookies;
  EXPECT_EQ(CollectSetCookies("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n"),
            "a=1; b=2");
  EXPECT_EQ(CollectSetCookies("Set-Cookie: sid=abc; path=/; HttpOnly\r\n"), "sid=abc");
  EXPECT_EQ(CollectSetCookies("set-cookie: a=1\r\nX-Set-Cookie: b=2\r\n"), "");  // exact name only
  EXPECT_EQ(CollectSetCookies(""), "");
  // A pair that could not go back in a header line is dropped (curl splits lines at LF only).
  EXPECT_EQ(CollectSetCookies("Set-Cookie: a=1\rX-Injected: 1; path=/\r\nSet-Cookie: b=2\r\n"), "b=2");
  EXPECT_EQ(CollectSetCookies("Set-Cookie: a=\x1b[2J\r\nSet-Cookie: c=\xE4\xB8\xAD;\r\nSet-Cookie: d=4\r\n"),
            "d=4");
}

TEST(HttpCookies, Merge) {
  using http_cookies::MergeCookies;
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"a=1; b=2", "b=3; c=4", "b=3; c=4; a=1"},
      {"a=1; b=2", "a=deleted", "b=2"},
      {"a=0; c=3", "a=1; d=deleted", "a=1; c=3"},
      {"a=1; a=1; x=deleted;", "", "a=1"},
      {" a=1; ", "", "a=1"},
      {"", "", ""},
      {"", "n=v", "n=v"},
      {"a=1; a=2", "", "a=1"},
      {"a=1", "b=\r\nX: 1; c=3", "c=3; a=1"},  // a received value that is no header text
  };
  for (const auto& [sent, received, merged] : cases) {
    EXPECT_EQ(MergeCookies(sent, received), merged) << sent << " + " << received;
  }
}

TEST(HttpCookies, CookieLines) {
  std::string headers = "Accept: */*";
  http_cookies::AppendFetchCookieLine(headers, "a=1");
  EXPECT_EQ(headers, "Accept: */*\r\nCookie: a=1");
  headers = "A: b";
  http_cookies::AppendFetchCookieLine(headers, "Cookie: x=1");
  EXPECT_EQ(headers, "A: b\r\nCookie: x=1");
  headers = "A: b";
  http_cookies::AppendFetchCookieLine(headers, "");
  EXPECT_EQ(headers, "A: b");

  std::string cookies = "Cookie: a=1; COOKIE:b=2";
  http_cookies::RemoveCookieMarkers(cookies);
  EXPECT_EQ(cookies, " a=1; b=2");
  cookies = "CoCookie:okie:x=1; cookie:";
  http_cookies::RemoveCookieMarkers(cookies);
  EXPECT_EQ(cookies, "x=1; ");
}

}  // namespace
}  // namespace jiema
