/*
 * Handles cookies as plain text, without any state between calls. Response headers are reduced to
 * "name=value" items, which are then merged with the items that were sent. The two request
 * routines treat a "Cookie:" label inside the caller's text differently: one keeps it as the
 * header line, the other strips it.
 */
#include "net/http_cookies.h"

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

// An item without '=' is its own key.
std::string_view Key(std::string_view item) { return TrimSpaces(item.substr(0, item.find('='))); }

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      out += kItemSeparator;
    }
    out += items[i];
  }
  return out;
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
    // Declared outside the branches because `pair` may point into it until the pair is appended.
    std::string stripped;
    if (line.find(';') != std::string_view::npos) {
      // "Set-Cookie: sid=9; Path=/" gives " sid=9" here, and the trim below removes the space.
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
    collected += TrimSpaces(pair);
    collected += kItemSeparator;
  }
  if (collected.ends_with(kItemSeparator)) {
    collected.resize(collected.size() - kItemSeparator.size());
  }
  return collected;
}

std::string MergeCookies(std::string_view sent, std::string_view received) {
  // The received items come first, so they win over sent ones of the same name. Received "a=2;
  // b=deleted" and sent "a=1; b=1; c=3" give "a=2; c=3".
  std::vector<std::string> list = Items(received);
  for (const std::string& item : Items(sent)) {
    bool known = false;
    for (const std::string& present : list) {
      known = known || Key(present) == Key(item);
    }
    if (!known) {
      list.push_back(item);
    }
  }
  std::vector<std::string> kept;
  for (std::string& item : list) {
    // Deleted items are removed only after the merge: until then they keep the sent cookie of that
    // name from being added again.
    if (item.ends_with("=deleted")) {
      continue;
    }
    bool repeat = false;
    for (const std::string& earlier : kept) {
      // Whole items are compared, so two received cookies with one name and different values both
      // stay.
      repeat = repeat || earlier == item;
    }
    if (!repeat) {
      kept.push_back(std::move(item));
    }
  }
  return Join(kept);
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
  constexpr std::string_view kMarker = "Cookie:";
  // The search restarts at the beginning, so a marker formed by an erasure is removed as well.
  for (std::size_t at; (at = http_rules::FindNoCase(cookies, kMarker)) != std::string::npos;) {
    cookies.erase(at, kMarker.size());
  }
}

}  // namespace jiema::http_cookies
