#include <gtest/gtest.h>

#include <string>

#include "net/reply_text.h"

#include "net/case_name.h"

namespace jiema {
namespace {

struct UnescapeCase {
  const char* name;
  std::string text;
  std::string expected;
};

class UnescapeUnicodeTest : public testing::TestWithParam<UnescapeCase> {};

TEST_P(UnescapeUnicodeTest, DecodesLikeTheScriptEngine) {
  EXPECT_EQ(UnescapeUnicode(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnescapeUnicodeTest,
                         testing::Values(UnescapeCase{"Empty", "", ""},
                                         UnescapeCase{"LoginWord", "\\u767b\\u5f55\\u6210\\u529f",
                                                      "\xB5\xC7\xC2\xBC\xB3\xC9\xB9\xA6"},
                                         UnescapeCase{"Slash", "\\/api", "/api"},
                                         UnescapeCase{"PlainTextUnchanged", "a\r\nb'c\r\n", "a\r\nb'c\r\n"},
                                         UnescapeCase{"PercentDecoded", "a%20b", "a b"},
                                         UnescapeCase{"RightQuoteBecomesApostrophe", "\\u2019\xA1\xAF", "''"},
                                         UnescapeCase{"EscapedQuote", R"({"message":"\"ok\""})",
                                                      R"({"message":""ok""})"},
                                         UnescapeCase{"LeadingLoneCrDropped", "\rab", "ab"}),
                         CaseName());

}  // namespace
}  // namespace jiema
