// Runs RegexObject with fixed patterns (the line-break trim and reply-like ones) over arbitrary
// subjects and checks the positions it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/regex_object.h"

namespace {

void Check(bool condition) {
  if (!condition)
    std::abort();
}

constexpr std::string_view kPatterns[] = {
    "(?:^\\r|\\n$)", "(\\d{1,8})-(x)?(\\w)", "\"(\\w{1,16})\":\"([^\"]{0,32})\"",
    "^a|b$",         "\xD6\xD0(.)",          "[a-f]{2}"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0)
    return 0;
  // The first byte only selects the pattern and options; the subject starts after it.
  const std::string_view subject(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  const std::string_view pattern = kPatterns[bytes[0] % std::size(kPatterns)];
  // For a first byte of 0x13 (19), 19 % 6 picks pattern 1, bit 4 sets flag and bit 5 leaves the
  // last option off.
  const bool flag = (bytes[0] >> 4) & 1;

  (void)jiema::TrimLineBreaks(subject);
  jiema::RegexObject regex;
  // The patterns are fixed, so creation has to succeed for any subject.
  Check(regex.Create(pattern, subject, flag, !flag, (bytes[0] >> 5) & 1));
  // Matches are numbered from 1; the limit of 64 bounds the time spent on a long subject.
  for (int i = 1; i <= regex.MatchCount() && i <= 64; ++i) {
    int position = 0;
    const std::string text = regex.MatchText(i, &position);
    // -2 is the only negative position accepted; any other is a zero-based offset whose match must
    // lie inside the subject.
    Check(position == -2 ||
          (position >= 0 && static_cast<std::size_t>(position) + text.size() <= subject.size()));
    for (int g = 1; g <= regex.SubMatchCount(); ++g)
      (void)regex.SubMatchText(i, g, &position);
  }
  (void)regex.Replace("[$1]");
  return 0;
}
