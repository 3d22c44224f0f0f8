#pragma once

#include <climits>
#include <string>
#include <string_view>

// The one text search of the core: every routine that looks for a marker in code page 936 text goes
// through these two, so they all agree on character boundaries and case folding.
namespace jiema {

// True for a byte that starts a double-byte character of code page 936.
constexpr bool IsCp936LeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// The 1-based position of the first `needle` in `text` found from byte `start` (below 1 counts as 1),
// or -1. The scan starts at `start` and steps over double-byte characters whole, so a match only begins
// on a character boundary (callers pass positions that are boundaries: 1 or just after a marker).
// With `ignoreCase` ASCII letters compare without regard to case; every other byte compares exactly.
// An empty needle is never found.
int FindText(std::string_view text, std::string_view needle, int start = 1, bool ignoreCase = false);

// Positions are ints: only the first kMaxSearchedBytes bytes of a longer text are searched.
inline constexpr int kMaxSearchedBytes = INT_MAX - 1;

// `start` of FindTextReverse that searches the whole text (one past its end).
inline constexpr int kTextEnd = INT_MAX;

// The 1-based position of the last `needle` lying wholly within the bytes before position `start`
// (clamped to one past the end), or -1. Character boundaries are counted from the beginning of the
// text. An empty needle is never found.
int FindTextReverse(std::string_view text, std::string_view needle, int start = kTextEnd,
                    bool ignoreCase = false);

// `text` with every `from` (found by FindText, case-sensitively, left to right) replaced by `to`.
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to);

}  // namespace jiema
