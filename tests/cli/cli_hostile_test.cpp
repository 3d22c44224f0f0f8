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

}  // namespace
}  // namespace jiema::testing
