#pragma once

#include <memory>
#include <string>
#include <string_view>

// The regular-expression object: one search per Create over a code page 936 subject, with the
// ECMAScript grammar. Matching runs on the Unicode form of the texts; results come back as code page
// 936 text. Failures are results (false, empty text, 0), never exceptions. An object belongs to the
// thread that uses it; copies share the compiled pattern and the matches but hold their own subject.
namespace jiema {

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  RegexObject(const RegexObject& other);
  RegexObject& operator=(const RegexObject& other);

  // Compiles `pattern` ("#引号" in it stands for a double quote when `quotePlaceholder` is set) and
  // searches `subject`: every match with `global`, the first one otherwise. By default matching
  // ignores case and "^"/"$" also match at line breaks; "." never matches a line break. Returns
  // false when the pattern is rejected (the object then has no matches and Replace gives "").
  bool Create(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
              bool multiline = true, bool global = true, bool quotePlaceholder = false);

  // The pattern of the last Create (as compiled, placeholder replaced); empty before the first one.
  std::string GetPattern() const;

  // The subject with the matches (every one with global, else the first) replaced by `replacement`,
  // in which $&, $1 ... name the match and its groups. Empty when the last Create failed.
  std::string Replace(std::string_view replacement) const;

  int MatchCount() const;

  // Text of match `index` (1-based), empty when there is none. `position`, when given, receives the
  // match's 0-based byte offset in the subject, or -2 when it cannot be found (an empty match).
  std::string MatchText(int index, int* position = nullptr) const;

  // Text of capture group `groupIndex` (1-based) of match `matchIndex`; `position` as for MatchText,
  // searched from the start of the whole match.
  std::string SubMatchText(int matchIndex, int groupIndex, int* position = nullptr) const;

  // Number of capture groups of the first match; 0 when there is no match.
  int SubMatchCount() const;

 private:
  struct Engine;
  struct Matches;
  std::string PositionOf(const std::u16string& text, std::size_t characterIndex, int* position) const;

  std::shared_ptr<const Engine> engine_;
  std::shared_ptr<const Matches> matches_;
  std::string subject_;
};

// The text without a leading and a trailing CR LF, and without CR characters that begin a line and
// LF characters that end one.
std::string TrimLineBreaks(std::string_view text);

}  // namespace jiema
