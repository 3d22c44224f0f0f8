// The control interface, the request log and the HTTPS listener.
#include <openssl/pem.h>

#include "sim_fixture.h"
#include "text_util.h"

namespace jiema::sim::testing {
namespace {

using ControlTest = SimTest;

// The same path is asked before and after the switch. Options are read when the service starts, so
// the change needs Restart to take effect.
TEST_F(ControlTest, ControlPrefixAnswersOnlyWhenEnabled) {
  auto res = Get("/__sim/ledger");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  options_.control = false;
  Restart();
  res = Get("/__sim/ledger");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  // The refusal must not carry any of the ledger along with the 404.
  EXPECT_EQ(res->body.find("orders"), std::string::npos);
}

// Walks through the control calls in one run, and the steps build on each other: the order rented
// first is the one delivered, and the balance at the end depends on that delivery.
TEST_F(ControlTest, DeliverFaultsVersionAndStockOverTheControlPrefix) {
  const std::string token = Login();
  const std::string rent = ClientView(Rent(token, "platform_id=10&project_id=1001&virtual=0&phone=&cny="));
  const std::string phone = Between(rent, "phone\":\"", "\""), order = Between(rent, "order_id\":", "}");
  const std::string poll = "platform_id=10&project_id=1001&phone=" + phone + "&order_id=" + order;
  EXPECT_EQ(PostView("/api/get/message", poll, token).find("获取成功"), std::string::npos);
  EXPECT_EQ(Post("/__sim/deliver", "order_id=" + order)->status, 200);
  EXPECT_NE(PostView("/api/get/message", poll, token).find("获取成功"), std::string::npos);
  EXPECT_EQ(Post("/__sim/deliver", "order_id=" + order)->status, 404);  // no longer live

  EXPECT_EQ(Post("/__sim/faults", "/api/version/check:http500:at=1\n")->status, 200);
  EXPECT_EQ(Get("/api/version/check")->status, 500);
  EXPECT_EQ(Post("/__sim/faults", "nonsense")->status, 400);
  // An empty body is accepted as a rule set without rules, unlike the text above that cannot be
  // parsed.
  EXPECT_EQ(Post("/__sim/faults", "")->status, 200);

  Post("/__sim/version", "version=2.0");
  EXPECT_EQ(ClientView(Get("/api/version/check")->body).find("1.3"), std::string::npos);
  Post("/__sim/stock", "platform_id=10&enabled=0");
  Post("/__sim/nostock", "message=" + PercentEncode("系统500"));
  EXPECT_EQ(Between(ClientView(Rent(token, "platform_id=10&project_id=1001&virtual=0&phone=&cny=")),
                    "message\":\"", "\""),
            "系统500");
  // 100.00 less 1.50 for the delivered order; the rent refused for lack of stock cost nothing.
  EXPECT_NE(Get("/__sim/balance?user=demo")->body.find("98.50"), std::string::npos);
}

TEST_F(ControlTest, RequestLogKeepsTheBytesAsReceived) {
  // Empties the log first, so the two entries counted below are the login and the recharge.
  sim_.ClearRequestLog();
  const std::string body =
      "key=" + std::string("\xBF\xA8\xC3\xDC") + "%zz&x=\x01+";  // raw CP936 and oddities
  const std::string token = Login();
  Post("/api/recharge", body, token);
  const auto log = sim_.RequestLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].target, "/api/recharge");
  EXPECT_EQ(log[1].body, body);
  // The key is refused, yet the status is 200: a refusal is told by its message and not by the
  // HTTP status.
  EXPECT_EQ(log[1].status, 200);
  bool sawAuth = false;
  for (const auto& [name, value] : log[1].headers)
    sawAuth |= name == "Authorization" && value == "Bearer " + token;
  EXPECT_TRUE(sawAuth);
  EXPECT_LT(log[0].seq, log[1].seq);
  // Over the control prefix the body comes hex-encoded; control requests are not logged.
  auto res = Get("/__sim/log?after=" + std::to_string(log[0].seq));
  ASSERT_TRUE(res);
  // The hex spells the body byte by byte: 6b65793d is "key=", bfa8c3dc the raw CP936 bytes, 257a7a
  // the malformed "%zz", 26783d "&x=", then 01 and 2b for the "+". Nothing was decoded or repaired
  // before logging.
  EXPECT_NE(res->body.find("\"body_hex\":\"6b65793dbfa8c3dc257a7a26783d012b\""), std::string::npos)
      << res->body;
  EXPECT_EQ(res->body.find("__sim"), std::string::npos);
  EXPECT_EQ(sim_.RequestLog().size(), 2u);
}

// A kept-alive connection waits for its next request without holding one of the service's threads:
// with two threads and fifty connections kept open for a minute, every client is answered.
TEST_F(ControlTest, KeptConnectionsDoNotHoldTheServicesThreads) {
  options_.threads = 2;
  options_.keepAliveTimeoutS = 60;
  Restart();
  std::vector<std::unique_ptr<httplib::Client>> kept;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 50; ++i) {
      if (round == 0) {
        kept.push_back(std::make_unique<httplib::Client>("127.0.0.1", sim_.Port()));
        kept.back()->set_keep_alive(true);
        kept.back()->set_read_timeout(20, 0);
      }
      auto res = kept[static_cast<std::size_t>(i)]->Get("/api/version/check");
      ASSERT_TRUE(res) << "client " << i << " in round " << round;
      EXPECT_EQ(res->status, 200);
    }
  }
  EXPECT_EQ(sim_.RequestLog().size(), 100u);
}

TEST_F(ControlTest, HttpsListenerServesTheSameApiWithItsOwnCertificate) {
  options_.https = true;
  Restart();
  ASSERT_GT(sim_.HttpsPort(), 0);
  const std::string pem = sim_.CertificatePem();
  ASSERT_NE(pem.find("BEGIN CERTIFICATE"), std::string::npos);

  // The BIO reads straight from the string's memory without copying it, so pem has to stay alive
  // until BIO_free.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  ASSERT_NE(cert, nullptr);
  X509_STORE* store = X509_STORE_new();
  X509_STORE_add_cert(store, cert);
  // The store holds its own reference to the certificate, so this gives up just the one taken by
  // the test.
  X509_free(cert);
  httplib::SSLClient tls("127.0.0.1", sim_.HttpsPort());
  tls.set_ca_cert_store(store);  // the client takes ownership
  tls.enable_server_certificate_verification(true);
  auto res = tls.Get("/api/version/check");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_NE(ClientView(res->body).find("1.3"), std::string::npos);
  EXPECT_TRUE(sim_.RequestLog().back().https);

  // The counterpart of the check above: without the certificate the same request must fail, which
  // shows that the first client succeeded because of its store and not because verification was
  // off.
  httplib::SSLClient untrusting("127.0.0.1", sim_.HttpsPort());
  untrusting.enable_server_certificate_verification(true);
  untrusting.set_ca_cert_path("/nonexistent");
  EXPECT_FALSE(untrusting.Get("/api/version/check"));
}

}  // namespace
}  // namespace jiema::sim::testing
