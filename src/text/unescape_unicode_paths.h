#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two ways UnescapeUnicode computes its result, open to the tests that compare them.
namespace jiema::detail {

// Step by step as the engine does it: prepare the text, convert it to UTF-16, decode the literal,
// unescape(), convert back, take the fallback when that gives nothing, restore the placeholders.
std::string UnescapeUnicodeStepwise(std::string_view text);

// The same result in one pass over the bytes, or nothing when the text needs what the one pass leaves
// to the stepwise path: a text that is no valid literal or gives an empty result (the fallback),
// bytes that do not read as one character each, surrogates, texts longer than a search reaches.
std::optional<std::string> UnescapeUnicodeOnePass(std::string_view text);

}  // namespace jiema::detail
