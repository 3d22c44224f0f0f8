// HTTPS: the server certificate is verified. A self-signed certificate fails the request; a
// certificate from a CA the process trusts passes. (Linux: the server side uses OpenSSL.)
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "net/http_fetch.h"
#include "net/http_object_fetch.h"
#include "platform/http_transport.h"

namespace jiema {
namespace {

class TlsServer {
 public:
  // `requestsPerConnection` 1: the server closes every connection after its reply, so that each
  // request needs a handshake of its own.
  TlsServer(const std::string& cert, const std::string& key, std::size_t requestsPerConnection = 100)
      : server_(cert.c_str(), key.c_str()) {
    server_.set_keep_alive_max_count(requestsPerConnection);
    server_.Post("/login", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("secure:" + req.body, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::yield();
    }
  }
  ~TlsServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/login"; }

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
};

const std::string kCerts = JIEMA_TEST_CERT_DIR;

TEST(HttpTls, SelfSignedCertificateFailsBothRoutines) {
  TlsServer server(kCerts + "/selfsigned.pem", kCerts + "/selfsigned.key");
  int status = -1;
  EXPECT_EQ(HttpFetch(server.Url(), 1, "a=1"), "");
  EXPECT_EQ(HttpObjectFetch({.url = server.Url(), .method = 1, .body = "a=1", .status = &status}), "");
  EXPECT_EQ(status, 0);
}

TEST(HttpTls, CertificateFromATrustedCaPasses) {
  TlsServer server(kCerts + "/server.pem", kCerts + "/server.key");
  EXPECT_EQ(HttpFetch(server.Url(), 1, "a=1"), "");  // the test CA is not trusted yet
  ASSERT_TRUE(platform::SetAdditionalTrustedCaFile(kCerts + "/ca.pem"));
  // A file without a certificate is not taken and leaves the trust as it was; the start-up notice
  // compares the setting with the file taken.
  EXPECT_FALSE(platform::SetAdditionalTrustedCaFile(kCerts + "/server.key"));
  EXPECT_EQ(platform::AdditionalTrustedCaFile(), kCerts + "/ca.pem");
  int status = 0;
  EXPECT_EQ(HttpFetch(server.Url(), 1, "a=1"), "secure:a=1");
  EXPECT_EQ(HttpObjectFetch({.url = server.Url(), .method = 1, .body = "b=2", .status = &status}),
            "secure:b=2");
  EXPECT_EQ(status, 200);
  platform::SetAdditionalTrustedCaFile("");
  EXPECT_EQ(platform::AdditionalTrustedCaFile(), "");
  EXPECT_EQ(HttpFetch(server.Url(), 1, "a=1"), "");
}

// Many handshakes at once on new connections, each resuming a TLS session where it can and taking
// the new session tickets a TLS 1.3 server sends: no TLS state may be freed by one connection while
// another still reads it (the TSan build checks), and every reply is the right one. 1,600
// handshakes are enough for a TSan build to catch such a race in every run, not by chance.
TEST(HttpTls, ConcurrentHandshakesOnNewConnections) {
  TlsServer server(kCerts + "/server.pem", kCerts + "/server.key", 1);
  ASSERT_TRUE(platform::SetAdditionalTrustedCaFile(kCerts + "/ca.pem"));
  constexpr int kThreads = 4;
  constexpr int kRequestsEach = 400;
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < kThreads; ++t) {
    clients.emplace_back([&, t] {
      for (int i = 0; i < kRequestsEach; ++i) {
        const std::string body = "t=" + std::to_string(t) + "&i=" + std::to_string(i);
        const std::string reply = (i % 2 == 0)
                                      ? HttpObjectFetch({.url = server.Url(), .method = 1, .body = body})
                                      : HttpFetch(server.Url(), 1, body);
        if (reply != "secure:" + body) {
          wrong.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& client : clients) {
    client.join();
  }
  platform::SetAdditionalTrustedCaFile("");
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace jiema
