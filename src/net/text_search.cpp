#include "net/text_search.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jiema {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

unsigned char FoldAscii(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Compares `needle` with the bytes at `at`, ASCII letters without regard to case. The needle is
// walked character by character so that the trail byte of a double-byte character (which may be an
// ASCII letter's value) is compared exactly.
bool EqualFolded(std::string_view text, std::size_t at, std::string_view needle) {
  for (std::size_t k = 0; k < needle.size(); ++k) {
    const auto n = static_cast<unsigned char>(needle[k]);
    const auto t = static_cast<unsigned char>(text[at + k]);
    if (IsCp936LeadByte(n)) {
      if (t != n)
        return false;
      if (++k < needle.size() && text[at + k] != needle[k])
        return false;
    } else if (FoldAscii(t) != FoldAscii(n)) {
      return false;
    }
  }
  return true;
}

// First byte offset >= from where the needle's bytes match, ignoring character boundaries.
std::size_t FindBytes(std::string_view text, std::string_view needle, std::size_t from, bool ignoreCase) {
  if (!ignoreCase)
    return text.find(needle, from);
  if (needle.size() > text.size())
    return kNone;
  const std::size_t last = text.size() - needle.size();
  const unsigned char first = FoldAscii(static_cast<unsigned char>(needle[0]));
  for (std::size_t at = from; at <= last; ++at) {
    if (FoldAscii(static_cast<unsigned char>(text[at])) == first && EqualFolded(text, at, needle))
      return at;
  }
  return kNone;
}

// Walks character boundaries from a known boundary and reports matches that begin on one.
class BoundaryMatcher {
 public:
  BoundaryMatcher(std::string_view text, std::string_view needle, std::size_t boundary, bool ignoreCase)
      : text_(text), needle_(needle), boundary_(boundary), ignoreCase_(ignoreCase) {}

  // The next match at or after the current boundary, or kNone. After a match the walk continues
  // with the character that follows the match's first character.
  std::size_t Next() {
    while (boundary_ < text_.size()) {
      const std::size_t hit = FindBytes(text_, needle_, boundary_, ignoreCase_);
      if (hit == kNone)
        return kNone;
      while (boundary_ < hit)
        boundary_ += StepAt(boundary_);
      if (boundary_ == hit) {
        boundary_ += StepAt(boundary_);
        return hit;
      }
      // The hit began on a trail byte; the walk now stands on the next boundary after it.
    }
    return kNone;
  }

 private:
  // Walks character boundaries up to `target` (or the first one past it). Eight bytes without a
  // byte of 0x80 or above are eight single-byte characters and are stepped over at once.
  void AdvanceTo(std::size_t target) {
    while (boundary_ < target) {
      if (target - boundary_ >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text_.data() + boundary_, sizeof word);
        if ((word & 0x8080808080808080ull) == 0) {
          boundary_ += 8;
          continue;
        }
      }
      boundary_ += StepAt(boundary_);
    }
  }

  std::size_t StepAt(std::size_t at) const {
    return IsCp936LeadByte(static_cast<unsigned char>(text_[at])) ? 2 : 1;
  }

  std::string_view text_;
  std::string_view needle_;
  std::size_t boundary_;
  bool ignoreCase_;
};

std::string_view Searchable(std::string_view text) {
  return text.size() > static_cast<std::size_t>(kMaxSearchedBytes) ? text.substr(0, kMaxSearchedBytes) : text;
}

}  // namespace

int FindText(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
  text = Searchable(text);
  if (needle.empty())
    return -1;
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= text.size() || needle.size() > text.size() - from)
    return -1;
  const std::size_t hit = BoundaryMatcher(text, needle, from, ignoreCase).Next();
  return hit == kNone ? -1 : static_cast<int>(hit + 1);
}

int FindTextReverse(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
  text = Searchable(text);
  if (needle.empty() || start <= 1)
    return -1;
  const std::size_t before = static_cast<std::size_t>(start) - 1;
  if (before < text.size())
    text = text.substr(0, before);
  BoundaryMatcher matcher(text, needle, 0, ignoreCase);
  std::size_t last = kNone;
  for (std::size_t hit = matcher.Next(); hit != kNone; hit = matcher.Next())
    last = hit;
  return last == kNone ? -1 : static_cast<int>(last + 1);
}

std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  if (from.empty())
    return std::string(text);
  BoundaryMatcher matcher(text, from, 0, false);
  std::size_t copied = 0;
  for (std::size_t hit = matcher.Next(); hit != kNone; hit = matcher.Next()) {
    if (hit < copied)
      continue;  // overlaps the previous replacement
    if (out.empty())
      out.reserve(text.size());
    out.append(text.substr(copied, hit - copied)).append(to);
    copied = hit + from.size();
  }
  if (copied == 0)
    return std::string(text);
  out.append(text.substr(copied));
  return out;
}

}  // namespace jiema
