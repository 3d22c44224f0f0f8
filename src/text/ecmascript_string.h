#pragma once

#include <string>
#include <string_view>

// The two pieces of ECMAScript that UnescapeUnicode needs, without a script engine.
namespace jiema {

// Decodes `body` as the text between the quotes of a single-quoted string literal in non-strict
// code, as ECMAScript 2019 and later read it (node does): \b \t \n \v \f \r \" \' \\, \xHH,
// \uHHHH and \u{H...}, legacy octal escapes (\0 to \377), \8 and \9, line continuations (a backslash
// before LF, CR, CR LF, U+2028 or U+2029), any other escaped character as itself, and U+2028/U+2029
// allowed unescaped. Returns false, leaving `out` unspecified, where the engine would report a syntax
// error: an unescaped apostrophe, CR or LF, a malformed \x or \u escape, or a backslash at the end.
bool DecodeSingleQuotedBody(std::u16string_view body, std::u16string& out);

// ECMAScript unescape(): %uHHHH becomes that code unit, %HH that code point below 256, any other
// '%' stays as it is.
std::u16string EcmaUnescape(std::u16string_view text);

}  // namespace jiema
