#include "text/text_search.h"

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

// How often a byte turns up in the service's replies (JSON: quotes, punctuation, digits, lower-case
// words, Chinese text), roughly; the searches below look for the needle's rarest byte.
int Commonness(unsigned char byte) {
  constexpr std::string_view kLetters = "zqxjkvbpygfwmucldrhsnioate";  // rarest first, as in English
  if (byte == '"')
    return 100;
  if (byte == ':' || byte == ',')
    return 90;
  if (byte >= '0' && byte <= '9')
    return 60;
  if (byte >= 'a' && byte <= 'z')
    return 25 + static_cast<int>(kLetters.find(static_cast<char>(byte)));
  if (byte >= 0x80)
    return 40;
  if (byte >= 'A' && byte <= 'Z')
    return 20;
  return byte < 0x20 ? 10 : 30;
}

// Finds the needle's bytes, ignoring character boundaries. Case-sensitive searches look for the
// needle's rarest byte with memchr and compare the rest around it: a JSON marker mostly starts with
// a double quote, which would stop a search for the first byte every few bytes.
class ByteSearch {
 public:
  ByteSearch(std::string_view needle, bool ignoreCase) : needle_(needle), ignoreCase_(ignoreCase) {
    for (std::size_t k = 1; k < needle.size(); ++k) {
      if (Commonness(static_cast<unsigned char>(needle[k])) <=
          Commonness(static_cast<unsigned char>(needle[pivot_])))
        pivot_ = k;
    }
  }

  // The first offset >= from where the needle's bytes stand, or kNone.
  std::size_t In(std::string_view text, std::size_t from) const {
    if (needle_.size() > text.size() || from > text.size() - needle_.size())
      return kNone;
    if (ignoreCase_)
      return FoldedIn(text, from);
    const char* const begin = text.data();
    const char* const end = begin + (text.size() - needle_.size()) + pivot_ + 1;  // past the last pivot
    for (const char* at = begin + from + pivot_; at < end; ++at) {
      at = static_cast<const char*>(std::memchr(at, needle_[pivot_], static_cast<std::size_t>(end - at)));
      if (at == nullptr)
        return kNone;
      const char* const start = at - pivot_;
      if (std::memcmp(start, needle_.data(), needle_.size()) == 0)
        return static_cast<std::size_t>(start - begin);
    }
    return kNone;
  }

 private:
  std::size_t FoldedIn(std::string_view text, std::size_t from) const {
    const std::size_t last = text.size() - needle_.size();
    const unsigned char first = FoldAscii(static_cast<unsigned char>(needle_[0]));
    for (std::size_t at = from; at <= last; ++at) {
      if (FoldAscii(static_cast<unsigned char>(text[at])) == first && EqualFolded(text, at, needle_))
        return at;
    }
    return kNone;
  }

  std::string_view needle_;
  bool ignoreCase_;
  std::size_t pivot_ = 0;
};

// Reports the matches that begin on a character boundary, counting boundaries from `boundary`.
class BoundaryMatcher {
 public:
  BoundaryMatcher(std::string_view text, std::string_view needle, std::size_t boundary, bool ignoreCase)
      : text_(text), search_(needle, ignoreCase), next_(boundary), anchor_(boundary) {}

  // The next match after the previous one (at or after the start for the first), or kNone.
  std::size_t Next() {
    while (next_ < text_.size()) {
      const std::size_t hit = search_.In(text_, next_);
      if (hit == kNone)
        return kNone;
      next_ = hit + 1;
      if (IsBoundary(hit))
        return hit;
    }
    return kNone;
  }

 private:
  // Whether `at` is a character boundary, decided by looking back to the last byte that is no lead
  // byte: such a byte ends a character (a single byte, or the second of a pair), so a character
  // starts after it, and from there only lead bytes stand before `at`, each taking the next byte with
  // it. The look back stops at anchor_, a boundary known from before, which then moves up to `at`:
  // no byte is looked at twice, however the hits fall.
  bool IsBoundary(std::size_t at) {
    std::size_t start = at;
    while (start > anchor_ && IsCp936LeadByte(static_cast<unsigned char>(text_[start - 1])))
      --start;
    const bool boundary = (at - start) % 2 == 0;
    anchor_ = boundary ? at : at + 1;  // inside a pair, the next byte starts a character
    return boundary;
  }

  std::string_view text_;
  ByteSearch search_;
  std::size_t next_;    // where the next search starts
  std::size_t anchor_;  // a character boundary at or before every hit still to come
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
