#include "rental/catalogue_reader.h"

#include "concurrency/ui_event_pump.h"
#include "text/cp936.h"
#include "text/regex_object.h"
#include "text/reply_text.h"
#include "text/text_search.h"

namespace jiema {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kItemSeparator = "--";

std::string ProjectItem(std::string_view name, std::string_view price) {
  std::string item;
  // The extra 4 covers the two-character separator and the CR LF.
  item.reserve(name.size() + price.size() + 4);
  item.append(name).append(kItemSeparator).append(price).append(kCrLf);
  return item;
}

// Calls `read` with every object from each `left` to the next `right` (the next `left` is searched
// right after the previous one, so objects may overlap); with `keepRight` the object ends with its
// `right`. False when the reply is over the bounds; then `read` may have been called for some.
template <typename Read>
bool ForEachObject(std::string_view reply, std::string_view left, std::string_view right, bool keepRight,
                   Read read) {
  const std::size_t budget = 2 * reply.size() + (std::size_t{64} << 10);
  std::size_t spanned = 0;
  std::size_t rows = 0;
  for (std::size_t position = 0;;) {
    const std::size_t leftAt = reply.find(left, position);
    if (leftAt == std::string_view::npos) {
      return true;
    }
    position = leftAt + left.size();
    const std::size_t rightAt = reply.find(right, position);
    if (rightAt == std::string_view::npos) {
      return true;
    }
    const std::size_t length = rightAt - position + (keepRight ? right.size() : 0);
    spanned += length;
    if (++rows > kMaxCatalogueRows || spanned > budget) {
      return false;
    }
    read(reply.substr(position, length));
    PumpBetweenItems();
  }
}

template <typename Entry>
CatalogueList<Entry> Refused() {
  CatalogueList<Entry> list;
  list.tooLarge = true;
  return list;
}

}  // namespace

CatalogueList<PanelOneProject> ReadPanelOneProjects(std::string_view reply) {
  CatalogueList<PanelOneProject> list;
  const bool whole = ForEachObject(reply, "{", "}", true, [&list](std::string_view object) {
    list.entries.push_back(PanelOneProject{TextBetween(object, "project_id\":\"", "\","),
                                           TextBetween(object, "country_id\":\"", "\",\"")});
    list.items.push_back(
        ProjectItem(TextBetween(object, "name\":\"", "\""), TextBetween(object, "price\":", "}")));
  });
  return whole ? list : Refused<PanelOneProject>();
}

CatalogueList<PanelTwoProject> ReadPanelTwoProjects(std::string_view reply) {
  CatalogueList<PanelTwoProject> list;
  const bool whole = ForEachObject(reply, "{\"id", "}", false, [&list](std::string_view object) {
    list.entries.push_back(PanelTwoProject{TextBetween(object, "project_id\":", ",\"")});
    list.items.push_back(
        ProjectItem(TextBetween(object, "name\":\"", "\""), TextBetween(object, "price\":\"", "\"")));
  });
  return whole ? list : Refused<PanelTwoProject>();
}

CatalogueList<CountryEntry> ReadCountries(std::string_view reply) {
  CatalogueList<CountryEntry> list;
  const bool whole = ForEachObject(reply, "{\"id", "}", false, [&list](std::string_view object) {
    CountryEntry entry{TextBetween(object, "name\":\"", "\","), TextBetween(object, "cuy\":\"", "\"")};
    std::string item;
    item.append(entry.code).append("----").append(entry.name).append(kCrLf);
    list.items.push_back(std::move(item));
    list.entries.push_back(std::move(entry));
  });
  return whole ? list : Refused<CountryEntry>();
}

bool CatalogueFetched(std::string_view reply) {
  static const std::string word = Utf8ToCp936("获取成功");
  return FindText(reply, word) > 0;
}

std::string ProjectNameOfItem(std::string_view item) {
  const int at = FindText(item, kItemSeparator);
  // Positions count from 1: in "abc--1.5" the separator is at 4, so three characters are kept;
  // without one the whole item is the name.
  const std::string_view name = at > 0 ? item.substr(0, static_cast<std::size_t>(at - 1)) : item;
  return TrimLineBreaks(name);
}

std::string ProjectPriceOfItem(std::string_view item) {
  return TrimLineBreaks(TextAfterMarker(item, kItemSeparator));
}

}  // namespace jiema
