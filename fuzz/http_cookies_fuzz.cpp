// Cookie collection from response headers and the merge of sent and received cookies.
#include <algorithm>
#include <string>

#include "fuzz_input.h"
#include "net/http_cookies.h"
#include "net/http_rules.h"

using namespace jiema;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto parts = fuzz::SplitInput(fuzz::AsText(bytes, size), 3);
  const std::string_view headerBlock = parts[0], sent = parts[1], extra = parts[2];

  const std::string collected = http_cookies::CollectSetCookies(headerBlock);
  // Allows two bytes per item for the "; " separators, so two collected cookies may exceed the
  // header block by at most four bytes.
  fuzz::Check(collected.size() <= headerBlock.size() + 2 * fuzz::CookieItems(collected).size());
  if (!http_rules::ContainsNoCase(headerBlock, "set-cookie"))
    fuzz::Check(collected.empty());

  // Merges twice: once with cookies as the collector really produces them, once with raw fuzz text
  // that need not be well formed.
  for (const std::string& received : {collected, std::string(extra)}) {
    const std::string merged = http_cookies::MergeCookies(sent, received);
    const auto items = fuzz::CookieItems(merged);
    // Each item is compared only with those after it, which is enough to find a repeat from its
    // first copy.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string_view item = items[i];
      fuzz::Check(!(item.size() >= 8 && item.substr(item.size() - 8) == "=deleted"));
      // No exact repeats survive the merge.
      fuzz::Check(std::find(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(), item) ==
                  items.end());
    }
    // The two spare bytes cover one "; " joining the two texts.
    fuzz::Check(merged.size() <= sent.size() + received.size() + 2);
  }

  std::string headers(extra);
  const std::size_t before = headers.size();
  http_cookies::AppendFetchCookieLine(headers, sent);
  // The cookie text must be added in full, whatever surrounds it; an empty one must leave the
  // headers untouched.
  fuzz::Check(headers.size() >= before + sent.size());
  if (sent.empty())
    fuzz::Check(headers.size() == before);

  std::string cookies(sent);
  http_cookies::RemoveCookieMarkers(cookies);
  fuzz::Check(cookies.size() <= sent.size());
  return 0;
}
