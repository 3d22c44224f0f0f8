#include "text/regex_object.h"

#include <regex>
#include <vector>

#include "text/cp936.h"
#include "text/text_search.h"

// The engine is std::wregex with the ECMAScript grammar. Subjects come from code page 936, whose
// characters all lie in the Basic Multilingual Plane, so one wchar_t is one UTF-16 code unit on
// Windows and Linux alike and character indexes agree on both.
namespace jiema {
namespace {

constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";  // "#引号"

std::wstring Widen(std::string_view cp936) {
  const std::u16string units = Cp936ToUtf16(cp936);
  return std::wstring(units.begin(), units.end());
}

std::string Narrow(const std::wstring& wide) {
  std::u16string units;
  units.reserve(wide.size());
  for (const wchar_t c : wide)
    units += static_cast<char16_t>(c);
  return Utf16ToCp936(units);
}

}  // namespace

struct RegexObject::Engine {
  std::string pattern;
  bool ignoreCase = true;
  bool global = true;
  bool valid = false;
  std::wregex regex;
};

struct RegexObject::Matches {
  struct Match {
    std::u16string text;
    std::size_t index = 0;               // 0-based character index in the subject
    std::vector<std::u16string> groups;  // unmatched groups are empty
  };
  std::vector<Match> list;
};

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(const RegexObject& other) = default;
RegexObject& RegexObject::operator=(const RegexObject& other) = default;

bool RegexObject::Create(std::string_view pattern, std::string_view subject, bool caseSensitive,
                         bool multiline, bool global, bool quotePlaceholder) {
  engine_.reset();
  matches_.reset();
  auto engine = std::make_shared<Engine>();
  engine->pattern = quotePlaceholder ? ReplaceText(pattern, kQuotePlaceholder, "\"") : std::string(pattern);
  engine->ignoreCase = !caseSensitive;
  engine->global = global;
  auto flags = std::regex_constants::ECMAScript;
  if (engine->ignoreCase)
    flags |= std::regex_constants::icase;
  if (multiline)
    flags |= std::regex_constants::multiline;
  subject_ = std::string(subject);
  try {
    engine->regex.assign(Widen(engine->pattern), flags);
    engine->valid = true;
  } catch (const std::regex_error&) {
    engine_ = std::move(engine);  // the pattern is kept (GetPattern) but nothing is searched
    return false;
  }
  auto matches = std::make_shared<Matches>();
  try {
    const std::wstring wide = Widen(subject_);
    for (std::wsregex_iterator it(wide.begin(), wide.end(), engine->regex), end; it != end; ++it) {
      const std::wsmatch& m = *it;
      Matches::Match match;
      const std::wstring text = m.str();
      match.text.assign(text.begin(), text.end());
      match.index = static_cast<std::size_t>(m.position());
      for (std::size_t g = 1; g < m.size(); ++g) {
        const std::wstring group = m[g].matched ? m[g].str() : std::wstring();
        match.groups.emplace_back(group.begin(), group.end());
      }
      matches->list.push_back(std::move(match));
      if (!global)
        break;
    }
  } catch (const std::regex_error&) {
    // Too complex for the engine on this subject: the search failed.
    engine_ = std::move(engine);
    return false;
  }
  engine_ = std::move(engine);
  matches_ = std::move(matches);
  return true;
}

std::string RegexObject::GetPattern() const {
  return engine_ ? engine_->pattern : std::string();
}

std::string RegexObject::Replace(std::string_view replacement) const {
  if (!engine_ || !engine_->valid || !matches_)
    return {};
  auto flags = std::regex_constants::format_default;
  if (!engine_->global)
    flags |= std::regex_constants::format_first_only;
  try {
    return Narrow(std::regex_replace(Widen(subject_), engine_->regex, Widen(replacement), flags));
  } catch (const std::regex_error&) {
    return {};
  }
}

int RegexObject::MatchCount() const {
  return matches_ ? static_cast<int>(matches_->list.size()) : 0;
}

std::string RegexObject::MatchText(int index, int* position) const {
  if (index < 1 || index > MatchCount())
    return {};
  const auto& match = matches_->list[static_cast<std::size_t>(index - 1)];
  return PositionOf(match.text, match.index, position);
}

std::string RegexObject::SubMatchText(int matchIndex, int groupIndex, int* position) const {
  if (matchIndex < 1 || matchIndex > MatchCount())
    return {};
  const auto& match = matches_->list[static_cast<std::size_t>(matchIndex - 1)];
  if (groupIndex < 1 || static_cast<std::size_t>(groupIndex) > match.groups.size())
    return {};
  return PositionOf(match.groups[static_cast<std::size_t>(groupIndex - 1)], match.index, position);
}

int RegexObject::SubMatchCount() const {
  return MatchCount() > 0 ? static_cast<int>(matches_->list.front().groups.size()) : 0;
}

// The text in code page 936 and, when asked, its byte offset: the text is searched in the subject
// from the character before the match's character index (a whole character, so the search starts on
// a character boundary and at or before the match), with the object's own case mode.
std::string RegexObject::PositionOf(const std::u16string& text, std::size_t characterIndex,
                                    int* position) const {
  std::string bytes = Utf16ToCp936(text);
  if (position == nullptr)
    return bytes;
  const std::size_t skip = characterIndex > 0 ? characterIndex - 1 : 0;
  std::size_t offset = 0;
  for (std::size_t c = 0; c < skip && offset < subject_.size(); ++c) {
    const bool pair = IsCp936LeadByte(static_cast<unsigned char>(subject_[offset])) &&
                      offset + 1 < subject_.size() && subject_[offset + 1] != '\0';
    offset += pair ? 2 : 1;
  }
  const int found = offset >= static_cast<std::size_t>(kMaxSearchedBytes)
                        ? -1
                        : FindText(subject_, bytes, static_cast<int>(offset) + 1, engine_->ignoreCase);
  *position = found < 0 ? -2 : found - 1;
  return bytes;
}

std::string TrimLineBreaks(std::string_view text) {
  if (text.substr(0, 2) == "\r\n")
    text.remove_prefix(2);
  if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
    text.remove_suffix(2);
  // Without a line break nothing matches, and the replace would only give the text back through its
  // Unicode form; that costs far less than compiling the pattern, which this runs for every item.
  if (text.find_first_of("\r\n") == std::string_view::npos)
    return Utf16ToCp936(Cp936ToUtf16(text));
  RegexObject regex;
  regex.Create("(?:^\\r|\\n$)", text);
  return regex.Replace("");
}

}  // namespace jiema
