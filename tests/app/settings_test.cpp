#include "app/settings.h"

#include <fstream>
#include <thread>

#include "account_fixture.h"
#include "app/session.h"

namespace jiema {
namespace {

using testing::L;

TEST(Settings, FileValuesReplaceTheBuiltInOnes) {
  // The text mixes a byte order mark, both kinds of line end, another section and names in a
  // different case. The first ApiBaseUrl stands under [other] and must not count.
  const Settings parsed = ParseSettings(
      "\xEF\xBB\xBF; comment\n"
      "[other]\nApiBaseUrl = http://wrong\n"
      "[Settings]\r\n"
      "  apibaseurl =  http://127.0.0.1:8080  \r\n"
      "# SupportContactUrl = http://commented\n"
      "SupportHandle=@客服\n"
      "ShopUrl = http://shop/#top ; where card keys are sold\n"
      "Unknown=1\n"
      "CaFile = /etc/jiema/私有 CA.pem\n"
      "MaxReplyBytes = 1048576\n");
  const Settings defaults = DefaultSettings();
  EXPECT_EQ(parsed.ApiBaseUrl, "http://127.0.0.1:8080");
  EXPECT_EQ(parsed.SupportHandle, L("@客服"));  // UTF-8 in the file, code page 936 in the program
  // The # inside the value stays, while the text from the ; on is cut together with the blank
  // before it.
  EXPECT_EQ(parsed.ShopUrl, "http://shop/#top");
  EXPECT_EQ(parsed.SupportContactUrl, defaults.SupportContactUrl);
  EXPECT_EQ(parsed.VersionCheckUrl, defaults.VersionCheckUrl);
  EXPECT_EQ(parsed.CaFile, "/etc/jiema/私有 CA.pem");  // a path: UTF-8 as written
  EXPECT_EQ(parsed.MaxReplyBytes, 1048576u);
  // A bad number is dropped as a whole: "12k" is not read as 12, and zero does not count as a
  // limit.
  for (const char* bad : {"0", "-1", "12k", ""}) {
    EXPECT_EQ(ParseSettings(std::string("[settings]\nMaxReplyBytes=") + bad).MaxReplyBytes,
              defaults.MaxReplyBytes);
  }
  // The code sound is off unless the file turns it on with "1".
  EXPECT_FALSE(defaults.CodeSound);
  // The last value shows that blanks and a trailing comment are removed before the comparison with
  // "1".
  for (const auto& [value, on] : {std::pair{"1", true}, {"0", false}, {"yes", false}, {" 1 ; on", true}}) {
    EXPECT_EQ(ParseSettings(std::string("[settings]\nCodeSound =") + value).CodeSound, on) << value;
  }
}

TEST(Settings, DefaultsAndMissingFile) {
  const Settings defaults = DefaultSettings();
  EXPECT_TRUE(defaults.VersionCheckUrl.ends_with("/api/version/check"));
  EXPECT_EQ(defaults.VersionCheckUrl.find("://"), std::string::npos);  // host and path, no scheme
  for (const auto* value : {&defaults.ApiBaseUrl, &defaults.DownloadSite, &defaults.ShopUrl,
                            &defaults.SupportContactUrl, &defaults.SupportHandle}) {
    EXPECT_FALSE(value->empty());
  }
  testing::TempFolder folder;
  EXPECT_EQ(LoadSettings(folder.path() / "missing.ini").ApiBaseUrl, defaults.ApiBaseUrl);
  std::ofstream(folder.path() / "s.ini") << "[settings]\nShopUrl=http://s\n";
  EXPECT_EQ(LoadSettings(folder.path() / "s.ini").ShopUrl, "http://s");
}

// A relative certificate file is the settings file's neighbour, not the current folder's.
TEST(Settings, ARelativeCaFileIsTheSettingsFilesNeighbour) {
  testing::TempFolder folder;
  const auto utf8 = [](const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  };
  const auto absolute = folder.path() / "abs.pem";
  struct Case {
    std::string written, loaded;
  } const cases[] = {
      {"certs/私有 CA.pem", utf8(folder.path() / std::filesystem::path(u8"certs/私有 CA.pem"))},
      {"ca.pem", utf8(folder.path() / "ca.pem")},
      {utf8(absolute), utf8(absolute)},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::ofstream(folder.path() / "s.ini", std::ios::binary) << "[settings]\nCaFile = " << c.written << "\n";
    EXPECT_EQ(LoadSettings(folder.path() / "s.ini").CaFile, c.loaded) << c.written;
  }
}

// Readers on other threads always see one whole login, never a mix of two.
TEST(Settings, SecretsInClearUnlessHttpsOrThisMachine) {
  const struct {
    const char* url;
    bool inClear;
  } cases[] = {
      {"http://api.jiema.example", true},
      {"HTTP://10.0.0.2:8080/base", true},
      {"api.jiema.example", true},  // no scheme: plain HTTP
      {"ftp://api.jiema.example", true},
      {"http://127.0.0.1.evil.example", true},
      {"http://user@localhost.evil.example", true},
      {"http://127.evil", true},
      {"https://api.jiema.example", false},
      {"HTTPS://api.jiema.example:8443", false},
      {"http://127.0.0.1:8080", false},
      {"http://127.1.2.3/", false},
      {"http://localhost:9000", false},
      {"http://[::1]:9000/api", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendsSecretsInClear(c.url), c.inClear) << c.url;
  }
}

TEST(Session, ReadersSeeConsistentTexts) {
  Session session;
  // Both threads use this flag; a plain bool would be a data race.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      const std::string n = std::to_string(i % 2);
      session.SetLogin("token" + n, "mail" + n, n);
    }
    stop = true;
  });
  while (!stop) {
    // Kept in a local so that the three comparisons see the same text. It is empty until the
    // writer's first login.
    const std::string token = session.token();
    EXPECT_TRUE(token.empty() || token == "token0" || token == "token1");
  }
  // The writer must have ended before Clear, or a late login could fill the session again.
  writer.join();
  session.Clear();
  EXPECT_EQ(session.token() + session.email() + session.balance(), "");
}

}  // namespace
}  // namespace jiema
