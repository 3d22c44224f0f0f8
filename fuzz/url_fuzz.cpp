// URL parts and the case-blind search they rest on.
#include <string>

#include "fuzz_input.h"
#include "net/http_rules.h"

using namespace jiema;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto parts = fuzz::SplitInput(fuzz::AsText(bytes, size), 2);
  const std::string_view url = parts[0], needle = parts[1];

  const http_rules::UrlParts split = http_rules::SplitUrl(url);
  // Lowercasing the host again must change nothing, which shows that it was already in lower case.
  fuzz::Check(http_rules::LowerAscii(split.host) == split.host);
  fuzz::Check(split.path.empty() || split.path.front() == '/');
  // The spare byte allows for a leading slash that the URL itself did not have.
  fuzz::Check(split.path.size() <= url.size() + 1);
  fuzz::Check(split.authority.size() <= url.size());
  (void)http_rules::FetchProxyList(url, split.secure);
  (void)http_rules::FetchRequestFlags(size & 1, size & 2, split.secure);

  const std::size_t at = http_rules::FindNoCase(url, needle);
  if (at != std::string_view::npos) {
    fuzz::Check(at + needle.size() <= url.size());
    // Both sides are lowercased because the match may differ from the needle in letter case.
    fuzz::Check(http_rules::LowerAscii(url.substr(at, needle.size())) == http_rules::LowerAscii(needle));
  }
  // An empty needle is replaced by "/", so Split is never given an empty separator here.
  for (const std::string_view piece : http_rules::Split(url, needle.empty() ? "/" : needle))
    fuzz::Check(piece.size() <= url.size());
  return 0;
}
