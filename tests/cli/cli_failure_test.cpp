// jiema-cli behind a real web server that refuses the client what it needs: the user reads why on
// stderr (the server's certificate, the service answering 5xx), with the host, and the command fails.
#include "cli_fixture.h"
#include "net_http/capture_server.h"
#include "support/nginx_proxy.h"

namespace jiema::testing {
namespace {

const std::string kCerts = JIEMA_TEST_CERT_DIR;

class CliBehindNginx : public CliAgainstService {
 protected:
  void SetUp() override {
    if (test::NginxProxy::Program().empty()) {
      GTEST_SKIP() << "nginx is not installed: the tests behind a real web server are skipped";
    }
    CliAgainstService::SetUp();
  }

  // Points jiema-cli at nginx in front of `upstreamPort`; `trusted`: the test CA is the CaFile.
  void PointAtProxy(int upstreamPort, bool trusted) {
    ASSERT_TRUE(proxy_.Start({.upstreamPort = upstreamPort,
                              .certificateFile = kCerts + "/proxy.pem",
                              .keyFile = kCerts + "/proxy.key"}))
        << proxy_.error();
    const auto settings = ConfigFolder().parent_path().parent_path() / "proxy.ini";
    std::ofstream(settings) << "[settings]\nApiBaseUrl = " << proxy_.BaseUrl()
                            << "\nVersionCheckUrl = " << proxy_.BaseUrl() << "/api/version/check\n"
                            << (trusted ? "CaFile = " + kCerts + "/proxy_ca.pem\n" : "");
    environment["JIEMA_SETTINGS"] = settings.string();
  }

  test::NginxProxy proxy_;
};

TEST_F(CliBehindNginx, LoginToAnUntrustedCertificateSaysSo) {
  PointAtProxy(service.Port(), false);
  const Result login = Run({"login", "--user", "demo", "--password", "demo123"});
  EXPECT_EQ(login.code, 1);
  EXPECT_NE(login.err.find("信息：证书不受信任（127.0.0.1）"), std::string::npos) << login.err;
  EXPECT_EQ(login.err.find("请更新最新版本"), std::string::npos) << login.err;
  EXPECT_TRUE(Requests("/api/version/check").empty());
}

// The service behind the web server is down: every request is answered 502 by the web server.
TEST_F(CliBehindNginx, BalanceWhileTheServiceIsDownSaysSoOnce) {
  LogIn();
  const int downPort = test::CaptureServer().Port();  // closed again at once: nothing listens there
  PointAtProxy(downPort, true);
  const Result balance = Run({"balance"});
  EXPECT_EQ(balance.code, 1);
  const std::string told = "信息：服务暂时无法应答（127.0.0.1，HTTP 502）";
  const auto first = balance.err.find(told);
  EXPECT_NE(first, std::string::npos) << balance.err;
  EXPECT_EQ(balance.err.find(told, first + 1), std::string::npos) << balance.err;
  EXPECT_EQ(balance.err.find("请更新最新版本"), std::string::npos) << balance.err;
}

}  // namespace
}  // namespace jiema::testing
