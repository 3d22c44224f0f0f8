// The one filter between texts from the service and the terminal, and its counterpart in JSON.
#include <gtest/gtest.h>

#include <string>

#include "output.h"

namespace jiema::cli {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(TerminalText, ReplacesEveryCharacterATerminalActsOn) {
  const struct {
    std::string in;
    std::string shown;
  } cases[] = {
      {"plain 中文 text", "plain 中文 text"},
      {"\x1b]0;title\x07", kFffd + "]0;title" + kFffd},  // OSC: retitles the window
      {"\x1b[2J\x1b[H", kFffd + "[2J" + kFffd + "[H"},   // clears the screen
      {"a\nb\r\tc", "a b  c"},                           // no lines of its own
      {"del\x7f", "del" + kFffd},                        // DEL
      {"c1 \xC2\x9B"
       "2J",
       "c1 " + kFffd + "2J"},                                    // C1 CSI, U+009B
      {"\xC2\x85\xC2\x9F\xC2\xA0", kFffd + kFffd + "\xC2\xA0"},  // NEL, APC; NBSP is text
      {"stray \x9B"
       "2J",
       "stray " + kFffd + "2J"},                 // a lone C1 byte
      {"\xE4\x1B[2J", kFffd + kFffd + "[2J"},    // ESC behind a lead byte
      {"\xC0\x9B", kFffd + kFffd},               // overlong ESC-like encoding
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},   // a surrogate
      {"cut \xE4\xB8", "cut " + kFffd + kFffd},  // truncated at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalText(c.in), c.shown) << c.in;
    EXPECT_EQ(DisplayWidth(c.in), DisplayWidth(c.shown)) << c.in;
    EXPECT_EQ(FitCells(c.in, 80, false), c.shown) << c.in;
    EXPECT_EQ(ForTerminal(c.in).find('\x1b'), std::string::npos) << c.in;
  }
}

TEST(TerminalText, TableCellsAreFilteredAndKeepTheirWidth) {
  const std::string table = FormatTable({"phone", "sms"}, {{"\x1b[31m12", "ok\x1b]0;x\x07"}}, 40);
  EXPECT_EQ(table.find('\x1b'), std::string::npos) << table;
  EXPECT_EQ(table.find('\x07'), std::string::npos) << table;
  EXPECT_NE(table.find(kFffd + "[31m12"), std::string::npos) << table;
  EXPECT_EQ(FitCells("\x1b[1m", 2, true), kFffd + "[");
}

TEST(JsonString, EscapesWhatTheTerminalFilterReplaces) {
  EXPECT_EQ(JsonString("a\x1b[2J\x07\"\\\n"), "\"a\\u001b[2J\\u0007\\\"\\\\\\n\"");
  EXPECT_EQ(JsonString("\x7f\xC2\x9B\xC2\xA0中"), "\"\\u007f\\u009b\xC2\xA0中\"");
  EXPECT_EQ(JsonString("\xE4\x1b"), "\"" + kFffd + "\\u001b\"");
}

}  // namespace
}  // namespace jiema::cli
