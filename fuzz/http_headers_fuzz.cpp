// Header-name normalisation, header completion of both request routines and the header list that the
// HTTP object sets.
#include <string>

#include "fuzz_input.h"
#include "net/http_rules.h"

using namespace jiema;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto parts = fuzz::SplitInput(fuzz::AsText(bytes, size), 2);
  const std::string_view headers = parts[0], url = parts[1];
  // Gives a method number from -1 to 8, so a negative one is tried too: a first byte of 0 gives
  // -1, and "G" (71) gives 0. The same byte also starts the header text.
  const int method = size > 0 ? static_cast<int>(bytes[0] % 10) - 1 : 0;

  const std::string normal = http_rules::NormaliseHeaderNames(headers);
  // Only letter case changes, lines without ":" go; normalising again changes nothing.
  fuzz::Check(normal.size() <= headers.size() + 2);
  fuzz::Check(http_rules::NormaliseHeaderNames(normal) == normal);
  for (const std::string_view line : http_rules::Split(normal, http_rules::kCrLf))
    fuzz::Check(normal.empty() || line.find(':') != std::string_view::npos);
  fuzz::Check(http_rules::LowerAscii(normal).size() == normal.size());

  // Both completions edit their argument in place, so each gets its own copy of the raw headers.
  std::string fetchHeaders(headers);
  http_rules::CompleteFetchHeaders(fetchHeaders, url, method);
  std::string objectHeaders(headers);
  http_rules::CompleteObjectHeaders(objectHeaders, url, method);
  (void)http_rules::AgentFromHeaders(fetchHeaders);

  // Reads the completed headers, so the lines that completion added are checked for stray spaces
  // as well.
  for (const auto& [name, value] : http_rules::ObjectHeaderList(objectHeaders)) {
    fuzz::Check(http_rules::TrimSpaces(name) == name);
    fuzz::Check(http_rules::TrimSpaces(value) == value);
  }
  (void)http_rules::BasicCredentials(headers, url);
  // Every started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  fuzz::Check(http_rules::Base64(headers).size() == (headers.size() + 2) / 3 * 4);
  return 0;
}
