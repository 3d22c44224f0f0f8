#include "net/http_cookies.h"

#include <unordered_set>
#include <vector>

#include "net/http_rules.h"

namespace jiema::http_cookies {
namespace {

using http_rules::TrimSpaces;

constexpr std::string_view kItemSeparator = "; ";

// Only "; " separates items, so "a=1;b=2" stays one item. A closing ';' is given its space to
// count as a separator: "a=1; b=2;" yields a=1 and b=2, and the empty piece after them is dropped.
std::vector<std::string> Items(std::string_view text) {
  std::string prepared(TrimSpaces(text));
  if (prepared.ends_with(';')) {
    prepared += ' ';
  }
  std::vector<std::string> items;
  for (std::string_view piece : http_rules::Split(prepared, kItemSeparator)) {
    items.emplace_back(piece);
  }
  if (!items.empty() && items.back().empty()) {
    items.pop_back();
  }
  return items;
}

std::string_view Key(std::string_view item) {
  return TrimSpaces(item.substr(0, item.find('=')));
}

}  // namespace

std::string CollectSetCookies(std::string_view headerBlock) {
  constexpr std::string_view kMarker = "Set-Cookie:";
  std::string collected;
  for (std::string_view line : http_rules::Split(headerBlock, http_rules::kCrLf)) {
    if (line.substr(0, line.find(": ")) != "Set-Cookie") {
      continue;
    }
    std::string_view pair;
    std::string stripped;
    if (line.find(';') != std::string_view::npos) {
      const std::size_t start = line.find(kMarker) + kMarker.size();
      const std::size_t end = line.find(';', start);
      pair = end == std::string_view::npos ? std::string_view{} : line.substr(start, end - start);
    } else {
      stripped = line;
      for (std::size_t at; (at = http_rules::FindNoCase(stripped, kMarker)) != std::string::npos;) {
        stripped.erase(at, kMarker.size());
      }
      pair = stripped;
    }
    // A lone CR or LF inside a line, or any other control, must not reach a later request's header.
    if (!http_rules::IsHeaderValueText(pair)) {
      continue;
    }
    collected += TrimSpaces(pair);
    collected += kItemSeparator;
  }
  if (collected.ends_with(kItemSeparator)) {
    collected.resize(collected.size() - kItemSeparator.size());
  }
  return collected;
}

std::string MergeCookies(std::string_view sent, std::string_view received) {
  std::vector<std::string> list = Items(received);
  std::vector<std::string> sentItems = Items(sent);
  // Reserved first: the sets below hold views into the items, which must not move.
  list.reserve(list.size() + sentItems.size());
  std::unordered_set<std::string_view> names;
  for (const std::string& item : list) {
    names.insert(Key(item));
  }
  const std::size_t receivedCount = list.size();
  for (std::string& item : sentItems) {
    if (!names.contains(Key(item))) {
      list.push_back(std::move(item));
      names.insert(Key(list.back()));
    }
  }
  std::unordered_set<std::string_view> kept;
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& item = list[i];
    // A cookie the service set goes back in a header line: only printable ASCII may.
    if (item.ends_with("=deleted") || (i < receivedCount && !http_rules::IsHeaderValueText(item)) ||
        !kept.insert(item).second) {
      continue;
    }
    if (!out.empty() || kept.size() > 1) {
      out += kItemSeparator;
    }
    out += item;
  }
  return out;
}

void AppendFetchCookieLine(std::string& headers, std::string_view cookies) {
  if (cookies.empty()) {
    return;
  }
  headers += http_rules::kCrLf;
  if (cookies.find("Cookie:") == std::string_view::npos) {
    headers += "Cookie: ";
  }
  headers += cookies;
}

void RemoveCookieMarkers(std::string& cookies) {
  // One pass: a marker is dropped as soon as the kept text ends with it, so markers that the removal
  // of others joins up ("CoCookie:okie:") go too.
  constexpr std::string_view kMarker = "cookie:";
  std::string kept;
  kept.reserve(cookies.size());
  for (char c : cookies) {
    kept += c;
    if (kept.size() >= kMarker.size() &&
        http_rules::LowerAscii(std::string_view(kept).substr(kept.size() - kMarker.size())) == kMarker) {
      kept.resize(kept.size() - kMarker.size());
    }
  }
  cookies = std::move(kept);
}

}  // namespace jiema::http_cookies
