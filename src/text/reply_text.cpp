/*
 * Cuts pieces out of a text by searching for the markers around them. A search yields a 1-based
 * position or a negative number; After turns a hit into the position behind the marker, where the
 * content begins and the next search starts. The functions share no state, so they can be called
 * in any order.
 */
#include "text/reply_text.h"

#include <algorithm>

#include "text/text_search.h"

namespace jiema {
namespace {

// "#引号" in code page 936: a marker may name a double quote this way.
constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

// Position just after a match of `length` bytes at 1-based `position`, as a search start.
int After(int position, std::size_t length) {
  // Added in long long, since the sum could overflow int, then capped at kTextEnd.
  const long long next = static_cast<long long>(position) + static_cast<long long>(length);
  return static_cast<int>(std::min<long long>(next, kTextEnd));
}

// A position past the end gives an empty view, where substr alone would throw.
std::string_view From(std::string_view text, int position) {
  const auto offset = static_cast<std::size_t>(position - 1);
  return offset >= text.size() ? std::string_view{} : text.substr(offset);
}

}  // namespace

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right, int start,
                        bool ignoreCase) {
  const std::string leftMarker = ReplaceText(left, kQuotePlaceholder, "\"");
  const std::string rightMarker = ReplaceText(right, kQuotePlaceholder, "\"");
  const int leftAt = FindText(text, leftMarker, start, ignoreCase);
  if (leftAt < 0)
    return {};
  const int content = After(leftAt, leftMarker.size());
  const int rightAt = FindText(text, rightMarker, content, ignoreCase);
  if (rightAt < 0)
    return {};
  // With "a<b>c" and the markers "<" and ">", leftAt is 2, content 3 and rightAt 4, so one byte is
  // taken at offset 2: "b".
  return std::string(
      text.substr(static_cast<std::size_t>(content - 1), static_cast<std::size_t>(rightAt - content)));
}

int TextBetweenAll(std::string_view text, std::string_view left, std::string_view right,
                   std::vector<std::string>& list, bool ignoreCase, int limit, std::string_view prefix,
                   std::string_view suffix, bool keepLeft, bool keepRight, int start,
                   void (*afterEachItem)()) {
  list.clear();
  int position = start;
  for (;;) {
    const int leftAt = FindText(text, left, position, ignoreCase);
    if (leftAt < 0)
      break;
    // The search resumes behind the left marker, not the right one, so items can overlap: "[a[b]"
    // with "[" and "]" gives "a[b" and then "b".
    position = After(leftAt, left.size());
    const int rightAt = FindText(text, right, position, ignoreCase);
    if (rightAt < 0)
      break;
    const auto content =
        text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(rightAt - position));
    std::string item;
    item.reserve((keepLeft ? left.size() : 0) + prefix.size() + content.size() + suffix.size() +
                 (keepRight ? right.size() : 0));
    if (keepLeft)
      item += left;
    item.append(prefix).append(content).append(suffix);
    if (keepRight)
      item += right;
    // The size includes prefix, suffix and kept markers: a limit of 5 keeps a 4-byte item and
    // drops a 5-byte one.
    if (limit == 0 || static_cast<long long>(item.size()) < limit)
      list.push_back(std::move(item));
    if (afterEachItem != nullptr)
      afterEachItem();
  }
  return static_cast<int>(list.size());
}

std::string TextAfterMarker(std::string_view text, std::string_view marker, int position, bool ignoreCase) {
  int found = -1;
  if (position == 0) {
    found = FindTextReverse(text, marker, kTextEnd, ignoreCase);
  } else if (position > 0) {
    // For 10 bytes and position 3, kept is 7 and the reverse search starts at 8, so the marker
    // must lie wholly within the first 7 bytes.
    const long long kept = static_cast<long long>(text.size()) - position;
    if (kept > 0)
      found = FindTextReverse(text, marker, After(1, static_cast<std::size_t>(kept)), ignoreCase);
  } else {
    // Widened before the sign changes, because the lowest int has no positive counterpart.
    const long long from = -static_cast<long long>(position);
    found = FindText(text, marker, from == 1 ? 1 : static_cast<int>(std::min<long long>(from, kTextEnd)),
                     ignoreCase);
  }
  if (found < 0)
    return {};
  return std::string(From(text, After(found, marker.size())));
}

bool IsAllDigits(std::string_view text) {
  // The empty check is needed because all_of is true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace jiema
