// The settings example that the packages ship (packaging/jiema-settings.ini.example) is a file the
// program reads as it stands: every setting named once, at its built-in value, also with the CR LF
// line ends of the Windows zip.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/settings.h"

namespace jiema::fixtures {
std::span<const std::uint8_t> SettingsExample();
}

namespace jiema {
namespace {

std::string ExampleText() {
  const auto bytes = fixtures::SettingsExample();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(SettingsExample, NamesEverySettingAtItsBuiltInValue) {
  const std::string text = ExampleText();
  ASSERT_FALSE(text.empty());
  std::string crlf;
  for (const char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  const Settings defaults = DefaultSettings();
  for (const std::string& file : {text, crlf}) {
    const Settings parsed = ParseSettings(file);
    EXPECT_EQ(parsed.ApiBaseUrl, defaults.ApiBaseUrl);
    EXPECT_EQ(parsed.VersionCheckUrl, defaults.VersionCheckUrl);
    EXPECT_EQ(parsed.DownloadSite, defaults.DownloadSite);
    EXPECT_EQ(parsed.ShopUrl, defaults.ShopUrl);
    EXPECT_EQ(parsed.SupportContactUrl, defaults.SupportContactUrl);
    EXPECT_EQ(parsed.SupportHandle, defaults.SupportHandle);
    EXPECT_EQ(parsed.CodeSound, defaults.CodeSound);
  }
  for (const std::string_view name : {"ApiBaseUrl", "VersionCheckUrl", "DownloadSite", "ShopUrl",
                                      "SupportContactUrl", "SupportHandle", "CodeSound"}) {
    // Built piecewise: GCC 12's -O3 -Wrestrict misreads the chained operator+ here (MinGW).
    std::string line = "\n";
    line.append(name).append(" = ");
    const auto first = text.find(line);
    EXPECT_NE(first, std::string::npos) << name;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << name << " is set twice";
  }
}

}  // namespace
}  // namespace jiema
