#include <utility>

#include "text/cp936.h"
#include "text/ecmascript_string.h"
#include "text/reply_text.h"
#include "text/text_search.h"
#include "text/unescape_unicode_paths.h"

// UnescapeUnicode reads a reply the way a script engine would read it as a string literal:
//   "function xx(){var x='" + text + "';return unescape(x);}"
// evaluated, and xx() run. The literal decoding and unescape() are done here directly, which gives
// the same text (ecmascript_string.cpp says where old JScript read a few escapes differently).
namespace jiema {
namespace {

// Placeholders that carry CR LF and apostrophes through the literal, in code page 936.
constexpr std::string_view kLineBreakMark = "{$}";
constexpr std::string_view kApostropheMark = "\xA1\xAF";  // U+2019, right single quotation mark

// Steps before evaluation, in one pass over the characters (each step replaces ASCII by ASCII or by a
// whole double-byte character, so doing them together matches doing them one after the other):
// CR LF -> "{$}", a CR then left at the start dropped, "\u" -> "%u" (every "\u" becomes "%u", so a
// text that has one has them all changed), "'" -> U+2019. Runs without a step to apply are copied
// whole.
std::string Prepare(std::string_view text) {
  const bool hasUnicodeEscape = FindText(text, "\\u") > 0;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const std::size_t size = text.size();
  std::size_t at = (size >= 1 && text[0] == '\r' && !(size >= 2 && text[1] == '\n')) ? 1 : 0;
  std::size_t run = at;
  while (at < size) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (IsCp936LeadByte(c)) {
      at += 2;
      continue;
    }
    std::string_view replacement;
    std::size_t length = 1;
    if (c == '\r' && at + 1 < size && text[at + 1] == '\n') {
      replacement = kLineBreakMark;
      length = 2;
    } else if (c == '\\' && hasUnicodeEscape && at + 1 < size && text[at + 1] == 'u') {
      replacement = "%u";
      length = 2;
    } else if (c == '\'') {
      replacement = kApostropheMark;
    } else {
      ++at;
      continue;
    }
    out.append(text.substr(run, at - run)).append(replacement);
    at += length;
    run = at;
  }
  if (run < size)
    out.append(text.substr(run));
  return out;
}

// Steps after evaluation: U+2019 -> "'", then "{$}" -> CR LF, in one pass over the characters.
std::string Finish(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t size = text.size();
  std::size_t at = 0;
  std::size_t run = 0;
  while (at < size) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::string_view replacement;
    std::size_t length = 0;
    if (c == 0xA1 && text.substr(at, 2) == kApostropheMark) {
      replacement = "'";
      length = 2;
    } else if (IsCp936LeadByte(c)) {
      at += 2;
      continue;
    } else if (c == '{' && text.substr(at, 3) == kLineBreakMark) {
      replacement = "\r\n";
      length = 3;
    } else {
      ++at;
      continue;
    }
    out.append(text.substr(run, at - run)).append(replacement);
    at += length;
    run = at;
  }
  if (run < size)
    out.append(text.substr(run));
  return out;
}

// The script's result: empty when the text is no valid literal body (the engine's syntax error).
std::string Evaluate(std::string_view prepared) {
  std::u16string decoded;
  if (!DecodeSingleQuotedBody(Cp936ToUtf16(prepared), decoded))
    return {};
  return Utf16ToCp936(EcmaUnescape(decoded));
}

}  // namespace

namespace detail {

std::string UnescapeUnicodeStepwise(std::string_view text) {
  const std::string prepared = Prepare(text);
  std::string result = Evaluate(prepared);
  if (result.empty())
    result = ReadBytesAsUnicode(prepared);
  return Finish(result);
}

}  // namespace detail

// Replies are read in one pass; the few texts that pass cannot take go step by step.
std::string UnescapeUnicode(std::string_view text) {
  if (auto result = detail::UnescapeUnicodeOnePass(text))
    return std::move(*result);
  return detail::UnescapeUnicodeStepwise(text);
}

// Every two bytes are one UTF-16LE code unit; an odd last byte is not a whole unit and is left out,
// and lone surrogates go through as they are (the conversion turns them into '?'). A leading FF FE is
// read as U+FEFF like any other unit.
std::string ReadBytesAsUnicode(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return Utf16ToCp936(units);
}

}  // namespace jiema
