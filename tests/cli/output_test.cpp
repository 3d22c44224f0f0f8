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
      // Bidirectional controls: an override shows "1234" as "4321", an isolate hides an order.
      {"\xE2\x80\xAE"
       "1234\xE2\x80\xAC",
       kFffd + "1234" + kFffd},                                                             // RLO .. PDF
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAD", kFffd + kFffd + kFffd},                      // LRE RLE LRO
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", kFffd + kFffd + kFffd + kFffd},  // isolates
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", kFffd + kFffd + kFffd},                          // LRM RLM ALM
      {"\xE2\x80\xA9\xE2\x81\xAA", "\xE2\x80\xA9\xE2\x81\xAA"},  // U+2029, U+206A: neighbours stay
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

TEST(TerminalText, LinesKeepTheirBreaksAndNothingElse) {
  EXPECT_EQ(TerminalLines("a,b\r\n\"x\ny\",\x1b[2J\r\nover\rwrite\t\xE2\x80\xAE"
                          "9\n"),
            "a,b\n\"x\ny\"," + kFffd + "[2J\nover write " + kFffd + "9\n");
}

TEST(JsonString, EscapesWhatTheTerminalFilterReplaces) {
  EXPECT_EQ(JsonString("a\x1b[2J\x07\"\\\n"), "\"a\\u001b[2J\\u0007\\\"\\\\\\n\"");
  EXPECT_EQ(JsonString("\x7f\xC2\x9B\xC2\xA0中"), "\"\\u007f\\u009b\xC2\xA0中\"");
  EXPECT_EQ(JsonString("\xE4\x1b"), "\"" + kFffd + "\\u001b\"");
  EXPECT_EQ(JsonString("\xE2\x80\xAE"
                       "12\xE2\x81\xA9"),
            "\"\\u202e12\\u2069\"");
}

}  // namespace
}  // namespace jiema::cli
