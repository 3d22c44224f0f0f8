// jiema-cli against a service that answers with terminal escape sequences: nothing of them reaches
// the terminal, neither from a refusal nor from the account fields of a successful login.
#include "cli_fixture.h"
#include "net_http/capture_server.h"

namespace jiema::testing {
namespace {

// Escape sequences as the service's JSON would carry them (\u escapes) and as raw bytes.
constexpr const char* kHostile = "\\u001b]0;owned\\u0007\\u001b[2J\x1b[31m\\u009b2J\\u007f";

class CliAgainstHostileService : public CliAgainstService {
 protected:
  // Points jiema-cli at a server that answers `loginReply` to the login.
  void Serve(std::string loginReply) {
    hostile_ = std::make_unique<test::CaptureServer>([loginReply](const test::CapturedRequest& request) {
      if (request.Target() == "/api/version/check") {
        return test::Reply(200, {}, R"({"code":200,"data":{"version":"1.3"}})");
      }
      return test::Reply(200, "Content-Type: application/json\r\n", loginReply);
    });
    const auto settings = ConfigFolder().parent_path().parent_path() / "hostile.ini";
    const std::string host = "127.0.0.1:" + std::to_string(hostile_->Port());
    std::ofstream(settings) << "[settings]\nApiBaseUrl = http://" << host << "\nVersionCheckUrl = " << host
                            << "/api/version/check\n";
    environment["JIEMA_SETTINGS"] = settings.string();
  }

  static void ExpectInert(const std::string& text) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_FALSE((byte < 0x20 && c != '\n') || byte == 0x7f) << "control " << int(byte) << " in: " << text;
    }
    EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos) << text;
  }

  std::unique_ptr<test::CaptureServer> hostile_;
};

TEST_F(CliAgainstHostileService, ARefusalIsShownWithoutItsControlCharacters) {
  Serve(std::string(R"({"code":400,"message":"refused)") + kHostile + R"( here"})");
  const Result login = Run({"login", "--user", "demo", "--password", "pw"});
  EXPECT_EQ(login.code, 1);
  EXPECT_NE(login.err.find("refused"), std::string::npos) << login.err;
  EXPECT_NE(login.err.find("]0;owned"), std::string::npos) << login.err;  // shown, inert
  ExpectInert(login.err);
  ExpectInert(login.out);

  const Result json = Run({"login", "--user", "demo", "--password", "pw", "--json"});
  ExpectInert(json.err);
  ExpectInert(json.out);
}

TEST_F(CliAgainstHostileService, AccountFieldsAreShownWithoutTheirControlCharacters) {
  Serve(std::string(R"({"code":200,"message":"\u767b\u5f55\u6210\u529f","data":{"token":"t1","email":"e)") +
        kHostile + R"(@x","balance":"1)" + kHostile + R"("}})");
  const Result login = Run({"login", "--user", "demo", "--password", "pw"});
  ASSERT_EQ(login.code, 0) << login.err;
  EXPECT_NE(login.out.find("account: e"), std::string::npos) << login.out;
  ExpectInert(login.out);
  ExpectInert(login.err);

  const Result json = Run({"balance", "--json"});
  ExpectInert(json.out);
  const auto lines = JsonLines(json.out);
  ASSERT_EQ(lines.size(), 1u) << json.out << json.err;
  EXPECT_EQ(lines[0]["email"].text.rfind("e\x1b]0;owned\x07", 0), 0u);  // the value as sent
}

// A token that would put header lines of the service's choosing into every later request.
TEST_F(CliAgainstHostileService, ATokenWithALineBreakFailsTheSignIn) {
  Serve(R"({"code":200,"message":"\u767b\u5f55\u6210\u529f","data":{"token":"t1\u000d\u000aX-Injected: 1",)"
        R"("email":"e@x","balance":"1"}})");
  const Result login = Run({"login", "--user", "demo", "--password", "pw"});
  EXPECT_EQ(login.code, 1) << login.out;
  EXPECT_NE(login.err.find("登录失败：服务器返回的令牌含有不可用的字符"), std::string::npos) << login.err;
}

// 16 MiB of "{}" (under the reply cap) would be eight million rows: the list is refused with a
// message, quickly and without the memory such a list would take.
TEST_F(CliAgainstHostileService, ACatalogueReplyTooLargeIsRefusedWithAMessage) {
  // Panel one takes every "{" as an object; panel two and the countries every "{\"id".
  const auto huge = [](std::string_view object) {
    std::string reply = R"({"code":200,"message":"\u83b7\u53d6\u6210\u529f","data":[)";
    while (reply.size() < (std::size_t{16} << 20) - 64) {
      reply += object;
    }
    return reply + "]}";
  };
  const std::string braces = huge("{}");
  const std::string ids = huge(R"({"id":1})");
  hostile_ = std::make_unique<test::CaptureServer>([braces, ids](const test::CapturedRequest& request) {
    if (request.Target() == "/api/version/check") {
      return test::Reply(200, {}, R"({"code":200,"data":{"version":"1.3"}})");
    }
    if (request.Target() == "/api/auth/login") {
      return test::Reply(200, {},
                         R"({"code":200,"message":"\u767b\u5f55\u6210\u529f","data":{"token":"t1",)"
                         R"("email":"e@x","balance":"1"}})");
    }
    const bool panelOne =
        request.Target() == "/api/project" && request.body.find("platform_id=3&") == std::string::npos;
    return test::Reply(200, {}, panelOne ? braces : ids);
  });
  const auto settings = ConfigFolder().parent_path().parent_path() / "huge.ini";
  const std::string host = "127.0.0.1:" + std::to_string(hostile_->Port());
  std::ofstream(settings) << "[settings]\nApiBaseUrl = http://" << host << "\nVersionCheckUrl = " << host
                          << "/api/version/check\n";
  environment["JIEMA_SETTINGS"] = settings.string();
  ASSERT_EQ(Run({"login", "--user", "demo", "--password", "pw"}).code, 0);
  for (const char* panel : {"one", "two"}) {
    const Result projects = Run({"projects", "--panel", panel});
    EXPECT_EQ(projects.code, 1) << panel;
    EXPECT_NE(projects.err.find("项目列表过大，未载入"), std::string::npos) << panel << ": " << projects.err;
  }
  const Result countries = Run({"countries"});
  EXPECT_EQ(countries.code, 1);
  EXPECT_NE(countries.err.find("国家列表过大，未载入"), std::string::npos) << countries.err;
}

}  // namespace
}  // namespace jiema::testing
