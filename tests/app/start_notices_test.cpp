#include "app/start_notices.h"

#include <fstream>

#include "account_fixture.h"

namespace jiema {
namespace {

// A certificate file that cannot be read must be named, whatever keeps it from being read; one that
// can be read is no fault, whatever its name.
TEST(StartNotices, CaFileProblemNamesAnUnreadableFile) {
  testing::TempFolder folder;
  // A name in Chinese: the setting is UTF-8, which is not the file API's code page everywhere.
  const std::filesystem::path readable = folder.path() / std::filesystem::path(u8"证书.pem");
  std::ofstream(readable) << "-----BEGIN CERTIFICATE-----\n";
  const auto utf8 = [](const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  };
  struct Case {
    std::string caFile;
    bool told;
  } const cases[] = {
      {"", false},  // unset: the system's certificates only
      {utf8(readable), false},
      {utf8(folder.path() / "missing.pem"), true},
      {utf8(folder.path()), true},                 // a folder is no certificate file
      {utf8(folder.path() / u8"缺少.pem"), true},  // named as set, in UTF-8
  };
  for (const Case& c : cases) {
    Settings settings = DefaultSettings();
    settings.CaFile = c.caFile;
    const std::string why = CaFileProblem(settings);
    if (c.told) {
      EXPECT_EQ(why, "the certificate file " + c.caFile + " (CaFile) cannot be read");
    } else {
      EXPECT_EQ(why, "") << c.caFile;
    }
  }
}

}  // namespace
}  // namespace jiema
