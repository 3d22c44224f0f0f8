#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/cp936.h"  // Local()

// How jiema-cli writes: results to standard output, diagnostics to standard error, both UTF-8. The
// core's texts are code page 936 and are converted on the way out.
namespace jiema::cli {

// Code page 936 (the core's texts) to UTF-8; the way back is Local() (text/cp936.h).
std::string FromLocal(std::string_view local);

// Writes whole texts; each call is one write under a lock, so lines of several threads never mix.
void WriteOut(std::string_view utf8);
void WriteErr(std::string_view utf8);
// The same with a line break appended.
void PrintLine(std::string_view utf8);
void ErrorLine(std::string_view utf8);

// A JSON object written member by member, in insertion order, on one line.
class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view utf8Value);
  JsonObject& Add(std::string_view key, const char* utf8Value) {
    return Add(key, std::string_view(utf8Value));
  }
  JsonObject& Add(std::string_view key, long long value);
  JsonObject& Add(std::string_view key, int value) { return Add(key, static_cast<long long>(value)); }
  JsonObject& Add(std::string_view key, bool value);
  // `json` is inserted as it stands (an array or object built elsewhere).
  JsonObject& AddRaw(std::string_view key, std::string_view json);
  std::string Text() const { return text_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string text_ = "{";
};

// Texts the service sent (messages, cells, account fields) may carry characters that a terminal acts
// on: an escape sequence can retitle the window, clear the screen or fake lines of our own. Every such
// text passes through the one filter below before it is written; the JSON output escapes the same
// characters instead, so programs still get the values as sent.

// `utf8` as a terminal may show it: line breaks and tabs become spaces; the other C0 controls, DEL,
// the C1 controls (U+0080 to U+009F), the bidirectional controls (U+202A to U+202E, U+2066 to
// U+2069, the marks U+200E, U+200F, U+061C) and every byte that is no well-formed UTF-8 become U+FFFD.
std::string TerminalText(std::string_view utf8);
// The same for a text of several lines (CSV on a terminal): LF and CR LF end lines (as LF).
std::string TerminalLines(std::string_view utf8);

// A core text (code page 936) converted to UTF-8 and passed through TerminalText.
std::string ForTerminal(std::string_view local);

// A JSON string literal (quotes included) of a UTF-8 text; the characters TerminalText replaces are
// written as \u escapes (bytes that are no UTF-8 as U+FFFD).
std::string JsonString(std::string_view utf8);

// Character cells TerminalText(utf8) takes on a terminal: East Asian wide and full-width characters
// take two, every other character one.
int DisplayWidth(std::string_view utf8);

// TerminalText(utf8) cut to at most `width` cells (never inside a character) and padded with spaces
// to exactly `width` cells when `pad` is set.
std::string FitCells(std::string_view utf8, int width, bool pad);

// A table with a header line, columns separated by two spaces, each column as wide as its widest cell
// but the last, which is cut so that no line exceeds `maxWidth` cells (0: no limit). Lines end in
// "\n".
std::string FormatTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows, int maxWidth);

}  // namespace jiema::cli
