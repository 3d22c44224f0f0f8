// Both routines behind a real web server (nginx terminating TLS in front of a loopback server): the
// connections it closes while idle or after a few requests, the 502s it answers while the server
// behind it is down, the TLS versions it is limited to, and certificates the client must refuse.
#include <gtest/gtest.h>

#include <string>

#include "net/http_failure.h"
#include "net/http_fetch.h"
#include "net/http_object_fetch.h"
#include "net_http/capture_server.h"
#include "platform/http_transport.h"
#include "support/nginx_proxy.h"
#include "text/cp936.h"

namespace jiema::test {
namespace {

const std::string kCerts = JIEMA_TEST_CERT_DIR;

class BehindNginx : public ::testing::Test {
 protected:
  void SetUp() override {
    if (NginxProxy::Program().empty()) {
      GTEST_SKIP() << "nginx is not installed: the tests behind a real web server are skipped";
    }
    ASSERT_TRUE(platform::SetAdditionalTrustedCaFile(kCerts + "/proxy_ca.pem"));
  }
  void TearDown() override { platform::SetAdditionalTrustedCaFile(""); }

  void StartProxy(NginxOptions options) {
    options.upstreamPort = upstream->Port();
    if (options.certificateFile.empty()) {
      options.certificateFile = kCerts + "/proxy.pem";
      options.keyFile = kCerts + "/proxy.key";
    }
    ASSERT_TRUE(proxy.Start(options)) << proxy.error();
  }

  // One POST through either routine; the reply body and the status (0: none).
  std::pair<std::string, int> Post(bool byObject, const std::string& body) {
    const std::string url = proxy.BaseUrl() + "/api";
    if (byObject) {
      int status = 0;
      std::string reply = HttpObjectFetch(
          {.url = url, .method = kHttpPost, .body = body, .status = &status, .failure = &failure});
      return {reply, status};
    }
    std::string headers;
    std::string reply = HttpFetch(
        {.url = url, .method = kHttpPost, .body = body, .returnedHeaders = &headers, .failure = &failure});
    return {reply, headers.empty() ? 0 : std::stoi(headers.substr(headers.find(' ') + 1, 3))};
  }

  std::unique_ptr<CaptureServer> upstream = std::make_unique<CaptureServer>();
  NginxProxy proxy;
  HttpFailure failure = HttpFailure::kOther;  // of the last Post
};

// A request that may not be repeated (a POST) must still reach the server when the connection it
// would have used was closed by the server while idle (a TLS close_notify waiting on it), or after
// the server's last request on it: the client notices before sending and opens a fresh one. Idle
// time-outs shorter than the client's reuse window, both under a number's 3 s poll wait.
TEST_F(BehindNginx, RequestsAfterTheServerClosedTheConnectionAllArrive) {
  for (const char* keepaliveTimeout : {"1s", "2s"}) {
    SCOPED_TRACE(std::string("keepalive_timeout ") + keepaliveTimeout);
    upstream = std::make_unique<CaptureServer>();
    StartProxy({.keepaliveRequests = 3, .keepaliveTimeout = keepaliveTimeout});
    int sent = 0;
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 4; ++i) {  // the fourth goes past the server's three requests a connection
        const bool byObject = (round + i) % 2 == 1;
        const auto [reply, status] = Post(byObject, "n=" + std::to_string(sent));
        EXPECT_EQ(reply, "ok") << "request " << sent << (byObject ? " (object)" : " (fetch)");
        EXPECT_EQ(status, 200) << "request " << sent;
        ++sent;
      }
      ASSERT_TRUE(proxy.WaitUntilConnectionsClosed(10000)) << "nginx kept its idle connections open";
    }
    const auto requests = upstream->Requests();
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(sent));
    for (int i = 0; i < sent; ++i) {
      EXPECT_EQ(requests[static_cast<std::size_t>(i)].body, "n=" + std::to_string(i));  // each once, in order
    }
    // nginx too took each request once, and answered it.
    const auto logged = proxy.Logged();
    ASSERT_EQ(logged.size(), static_cast<std::size_t>(sent));
    for (int i = 0; i < sent; ++i) {
      const NginxLogged& entry = logged[static_cast<std::size_t>(i)];
      EXPECT_EQ(entry.body, "n=" + std::to_string(i));
      EXPECT_EQ(entry.status, 200);
    }
  }
}

// The server behind it stopped: nginx answers 502, told as that status (an answer that is no reply
// of the service); started again on the same port, requests go through once more.
TEST_F(BehindNginx, ServerBehindItStoppedAndStartedAgain) {
  StartProxy({.keepaliveTimeout = "2s"});
  EXPECT_EQ(Post(true, "a=1"), std::make_pair(std::string("ok"), 200));
  const int port = upstream->Port();
  upstream.reset();
  for (const bool byObject : {true, false}) {
    EXPECT_EQ(Post(byObject, "a=2").second, 502) << (byObject ? "object" : "fetch");
  }
  upstream = std::make_unique<CaptureServer>([](const CapturedRequest&) { return Reply(200); }, port);
  ASSERT_EQ(upstream->Port(), port);
  for (const bool byObject : {true, false}) {
    EXPECT_EQ(Post(byObject, "a=3"), std::make_pair(std::string("ok"), 200))
        << (byObject ? "object" : "fetch");
  }
  EXPECT_EQ(upstream->Requests().size(), 2U);
}

struct TlsCase {
  const char* name;
  const char* protocols;
  const char* certificate;  // file stem in the test certificates
  HttpFailure failure;
  const char* text;  // what the user is told (UTF-8)
};

// A server limited to TLS 1.2 or 1.3 is reached. One offering only an older version, a certificate
// for another name, an expired one and one from a CA the process does not trust are refused before
// anything is sent, each told as what it is.
TEST_F(BehindNginx, TlsVersionsAndCertificates) {
  const TlsCase cases[] = {
      {"TLS 1.2 only", "TLSv1.2", "proxy", HttpFailure::kNone, ""},
      {"TLS 1.3 only", "TLSv1.3", "proxy", HttpFailure::kNone, ""},
      {"TLS 1.1 only", "TLSv1.1", "proxy", HttpFailure::kTlsVersion, "TLS 版本不被支持（127.0.0.1）"},
      {"certificate for another name", "TLSv1.2 TLSv1.3", "proxy_other",
       HttpFailure::kCertificateNameMismatch, "证书与服务地址不符（127.0.0.1）"},
      {"expired certificate", "TLSv1.2 TLSv1.3", "proxy_expired", HttpFailure::kCertificateExpired,
       "证书已过期（127.0.0.1）"},
      {"certificate from an unknown CA", "TLSv1.2 TLSv1.3", "server", HttpFailure::kCertificateUntrusted,
       "证书不受信任（127.0.0.1）"},
  };
  std::size_t arrived = 0;
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartProxy({.certificateFile = kCerts + "/" + c.certificate + ".pem",
                .keyFile = kCerts + "/" + c.certificate + ".key",
                .protocols = c.protocols});
    const bool passes = c.failure == HttpFailure::kNone;
    for (const bool byObject : {true, false}) {
      const auto [reply, status] = Post(byObject, "t=1");
      EXPECT_EQ(reply, passes ? "ok" : "");
      EXPECT_EQ(status, passes ? 200 : 0);
      EXPECT_EQ(failure, c.failure) << (byObject ? "object" : "fetch");
      EXPECT_EQ(HttpFailureText(failure, HostOfUrl(proxy.BaseUrl())), Local(c.text));
      arrived += passes ? 1 : 0;
    }
    EXPECT_EQ(upstream->Requests().size(), arrived);
  }
}

}  // namespace
}  // namespace jiema::test
