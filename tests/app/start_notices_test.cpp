#include "app/start_notices.h"

#include <fstream>

#include "account_fixture.h"

namespace jiema {
namespace {

// A certificate file the request routines did not take must be named, with why: it cannot be read
// (whatever keeps it from being read), or it held nothing they could take.
TEST(StartNotices, CaFileProblemNamesAFileThatWasNotTaken) {
  testing::TempFolder folder;
  // A name in Chinese: the setting is UTF-8, which is not the file API's code page everywhere.
  const std::filesystem::path readable = folder.path() / std::filesystem::path(u8"证书.pem");
  std::ofstream(readable) << "-----BEGIN CERTIFICATE-----\n";
  const auto utf8 = [](const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  };
  const std::string unread = " (CaFile) cannot be read";
  const std::string unused = " (CaFile) holds no certificate that could be taken";
  struct Case {
    std::string caFile;
    std::string taken;
    std::string why;  // after "the certificate file <caFile>"; empty: nothing to tell
  } const cases[] = {
      {"", "", ""},  // unset: the system's certificates only
      {utf8(readable), utf8(readable), ""},
      {utf8(readable), "", unused},  // no certificate in it, or a system that takes none
      {utf8(folder.path() / "missing.pem"), "", unread},
      {utf8(folder.path()), "", unread},                 // a folder is no certificate file
      {utf8(folder.path() / u8"缺少.pem"), "", unread},  // named as set, in UTF-8
  };
  for (const Case& c : cases) {
    Settings settings = DefaultSettings();
    settings.CaFile = c.caFile;
    const std::string why = CaFileProblem(settings, c.taken);
    EXPECT_EQ(why, c.why.empty() ? "" : "the certificate file " + c.caFile + c.why) << c.caFile;
  }
}

}  // namespace
}  // namespace jiema
