// Which redirects the Windows transports follow by hand for a request that must not be repeated.
#include "platform/win32/redirect_rules.h"

#include <gtest/gtest.h>

namespace jiema::platform::redirects {
namespace {

// The Location is resolved against the request's URL. For "other?y=2" on /api/get/phone?x=1 the
// last path segment and the old query go, and port 80 is written out although the base names none.
// A location with its own host, such as "//b.example/y", gets no port added.
TEST(RedirectRules, LocationsResolveAgainstTheRequest) {
  struct Case {
    const char* base;
    const char* location;
    const char* expected;
  };
  const Case cases[] = {
      {"http://a.example:8080/api/get/phone", "/here", "http://a.example:8080/here"},
      {"http://a.example/api/get/phone?x=1", "other?y=2", "http://a.example:80/api/get/other?y=2"},
      {"https://a.example/x", "//b.example/y", "https://b.example/y"},
      {"https://a.example/x", "HTTP://b.example/y", "HTTP://b.example/y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveLocation(c.base, c.location), c.expected) << c.base << " + " << c.location;
  }
}

// Statuses 307 and 308 repeat the body, so they need the same scheme, host and port: A.example:80
// equals a.example, but http on port 443 does not equal https. Statuses 302 and 303 may change
// host.
TEST(RedirectRules, BodyStaysWithinItsOriginAndHttpsNeverFallsToHttp) {
  struct Case {
    const char* from;
    const char* to;
    int status;
    bool follow;
  };
  const Case cases[] = {
      {"http://a.example/x", "http://A.example:80/y", 307, true},
      {"http://a.example/x", "http://a.example:81/y", 307, false},
      {"http://a.example/x", "https://a.example/y", 308, false},
      {"http://a.example/x", "http://b.example/y", 308, false},
      {"http://a.example/x", "http://b.example/y", 302, true},
      {"http://a.example/x", "https://b.example/y", 303, true},
      {"https://a.example/x", "http://a.example/y", 301, false},
      {"https://a.example/x", "http://a.example:443/y", 307, false},
      {"https://[::1]:8443/x", "https://[::1]:8443/y", 307, true},
  };
  for (const Case& c : cases) {
    const auto from = SplitUrl(c.from);
    const auto to = SplitUrl(c.to);
    // Both results are dereferenced below, so an unsplittable URL has to stop the test here.
    ASSERT_TRUE(from && to) << c.from << " " << c.to;
    EXPECT_EQ(MayFollow(*from, *to, c.status), c.follow) << c.from << " -> " << c.to << " " << c.status;
  }
  // An unknown scheme, a port above 65535 and an empty host each give no result.
  EXPECT_FALSE(SplitUrl("ftp://a.example/"));
  EXPECT_FALSE(SplitUrl("http://a.example:99999/"));
  EXPECT_FALSE(SplitUrl("http:///x"));
}

// Followed to another origin, a request keeps its other header lines but not the credentials.
TEST(RedirectRules, CredentialsStayWithTheirOrigin) {
  EXPECT_TRUE(SameOrigin(*SplitUrl("https://a.example/x"), *SplitUrl("https://A.example:443/y")));
  EXPECT_FALSE(SameOrigin(*SplitUrl("https://a.example/x"), *SplitUrl("https://a.example:8443/x")));
  EXPECT_FALSE(SameOrigin(*SplitUrl("https://a.example/x"), *SplitUrl("https://b.example/x")));
  EXPECT_FALSE(SameOrigin(*SplitUrl("http://a.example/x"), *SplitUrl("https://a.example/x")));
  EXPECT_EQ(WithoutCredentialLines("Accept:*/*\r\nAuthorization:Bearer t\r\ncookie: a=1\r\n"
                                   "AUTHORIZATION :x\r\nX-Cookie:kept\r\nUser-Agent:u"),
            "Accept:*/*\r\nX-Cookie:kept\r\nUser-Agent:u");
  EXPECT_EQ(WithoutCredentialLines("Authorization:Bearer t"), "");
  for (const char* name : {"Authorization", "cookie", "COOKIE"}) {
    EXPECT_TRUE(IsCredentialHeader(name)) << name;
  }
  for (const char* name : {"Cookie2x", "Proxy-Authorization", "X-Authorization"}) {
    EXPECT_FALSE(IsCredentialHeader(name)) << name;
  }
}

}  // namespace
}  // namespace jiema::platform::redirects
