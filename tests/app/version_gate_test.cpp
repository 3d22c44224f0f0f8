#include "app/version_gate.h"

#include "account_fixture.h"

namespace jiema {
namespace {

using testing::L;

class VersionGateTest : public testing::AccountFixture {};

TEST_F(VersionGateTest, SubstringOfTheReplyDecides) {
  // The match is plain text, not a version comparison: "11.3" passes because it contains "1.3",
  // while "1.4" does not.
  const struct {
    const char* reply;
    bool passes;
  } cases[] = {
      {"1.3", true}, {"1.3.1", true}, {"11.3", true}, {R"({"version":"1.3"})", true}, {"1.4", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    testing::FakeHttp local;
    // A refused reply is asked for again, so every attempt must get the same answer, not just the
    // first.
    local.fallback = [&](const testing::RecordedRequest&) { return std::string(c.reply); };
    AccountService service(settings, session, local.Routines());
    VersionGate gate(service, ui, [] {});
    EXPECT_EQ(gate.Pass(), c.passes);
  }
}

TEST_F(VersionGateTest, PassesAtTheThirdAttemptAfterTwoWaits) {
  http.Reply("");     // unreachable
  http.Reply("2.0");  // refused
  http.Reply("v1.3 ok");
  EXPECT_TRUE(Gate().Pass());
  EXPECT_EQ(gateWaits, 2);
  const auto requests = http.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.routine, "fetch");
    EXPECT_EQ(r.method, kHttpGet);
    EXPECT_EQ(r.url, "svc/api/version/check");
    EXPECT_EQ(r.headers, "");
    EXPECT_EQ(r.timeoutSeconds, AccountService::kVersionCheckTimeoutSeconds);
  }
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(VersionGateTest, FailsAfterFiveAttemptsOpensTheSiteThenTellsTheUser) {
  EXPECT_FALSE(Gate().Pass());
  EXPECT_EQ(http.Requests().size(), 5u);
  EXPECT_EQ(gateWaits, 5);  // the fifth attempt is followed by a wait as well
  const std::vector<std::string> expected = {
      "open:http://download.example",
      "message:" + L("信息：") + ":" +
          L("请更新最新版本，http://download.example，网站打不开请开vpn后重试！"),
  };
  EXPECT_EQ(ui.events, expected);
}

// An update would not help when the certificate is refused or the service answers 5xx: the user is
// told that, and no download site opens. Only the last attempt counts.
TEST_F(VersionGateTest, CertificateOrServiceFailureIsToldInsteadOfTheUpdateMessage) {
  using F = platform::TransportFailure;
  const struct {
    F failure;
    const char* status;
    std::string shown;
  } cases[] = {
      {F::kCertificateNameMismatch, "", L("证书与服务地址不符（svc）")},
      {F::kNone, "HTTP/1.1 502 Bad Gateway\r\n", L("服务暂时无法应答（svc，HTTP 502）")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    testing::FakeHttp local;
    local.failure = c.failure;
    local.headerBlock = c.status;
    AccountService service(settings, session, local.Routines());
    ui.events.clear();
    EXPECT_FALSE(VersionGate(service, ui, [] {}).Pass());
    EXPECT_EQ(local.Requests().size(), 5u);
    EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":" + c.shown});
  }
}

}  // namespace
}  // namespace jiema
