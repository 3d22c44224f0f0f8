// Feeds arbitrary bytes to the reply text helpers and checks what must hold for any input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "text/cp936.h"
#include "text/reply_text.h"
#include "text/text_search.h"
#include "text/unescape_unicode_paths.h"

using jiema::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view data = jiema::fuzz::AsText(bytes, size);
  // Text, left marker and right marker.
  const auto parts = jiema::fuzz::SplitInput(data, 3);
  const std::string_view text = parts[0], left = parts[1], right = parts[2];
  // Ranges from -100 to 155, so negative, zero and past-the-end starts are all tried. This byte
  // and the next also remain part of the text.
  const int start = size > 0 ? static_cast<int>(bytes[0]) - 100 : 1;
  const bool ignoreCase = size > 1 && (bytes[1] & 1);

  const int found = jiema::FindText(text, left, start, ignoreCase);
  // Positions count from 1, and -1 means not found. With a text of 5 bytes and a marker of 2, the
  // highest valid result is 4, as 4 - 1 + 2 = 5.
  Check(found == -1 || (found >= 1 && static_cast<std::size_t>(found) - 1 + left.size() <= text.size()));
  // The bytes are compared only in the case-sensitive search, since otherwise the match may differ
  // from the marker in letter case.
  if (found > 0 && !ignoreCase)
    Check(text.substr(static_cast<std::size_t>(found) - 1, left.size()) == left);
  const int last = jiema::FindTextReverse(text, left, start, ignoreCase);
  Check(last == -1 || (last >= 1 && static_cast<std::size_t>(last) - 1 + left.size() <= text.size()));

  const std::string between = jiema::TextBetween(text, left, right, start, ignoreCase);
  Check(between.size() <= text.size());
  std::vector<std::string> list;
  const int count =
      jiema::TextBetweenAll(text, left, right, list, ignoreCase, start, "p", "s", true, true, start);
  // The returned count must agree with the list, which starts out empty.
  Check(count == static_cast<int>(list.size()));
  Check(jiema::TextAfterMarker(text, left, start, ignoreCase).size() <= text.size());
  (void)jiema::IsAllDigits(text);

  const std::u16string wide = jiema::Cp936ToUtf16(data);
  // The conversions take the whole input, separators included. Decoding may not yield more UTF-16
  // units than there were bytes, and encoding may not use more than two bytes per unit.
  Check(wide.size() <= data.size());
  Check(jiema::Utf16ToCp936(wide).size() <= 2 * wide.size());
  (void)jiema::Utf8ToCp936(jiema::Cp936ToUtf8(data));
  (void)jiema::Utf8ToCp936(data);
  // The one-pass UnescapeUnicode gives what the stepwise one gives, or leaves the text to it.
  const std::string stepwise = jiema::detail::UnescapeUnicodeStepwise(data);
  // An empty optional means the one-pass version declined the text, so there is nothing to
  // compare.
  if (const auto onePass = jiema::detail::UnescapeUnicodeOnePass(data))
    Check(*onePass == stepwise);
  // Holds whichever path the public function took.
  Check(jiema::UnescapeUnicode(data) == stepwise);
  (void)jiema::ReadBytesAsUnicode(data);
  return 0;
}
