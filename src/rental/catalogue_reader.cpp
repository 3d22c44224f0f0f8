/*
 * Turns server replies into pairs of lists, one of entries and one of display lines for a combo
 * box, by cutting text between fixed markers rather than parsing JSON. Each object found adds one
 * entry and one item, so equal indexes in the two lists belong together. The last two functions go
 * the other way and recover name and price from a project line, so they depend on the separator
 * and line break used to build it.
 */
#include "rental/catalogue_reader.h"

#include "concurrency/ui_event_pump.h"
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

}  // namespace

CatalogueList<PanelOneProject> ReadPanelOneProjects(std::string_view reply) {
  std::vector<std::string> objects;
  // The price below is unquoted and ends at the closing brace, so each object's text must still
  // contain that brace.
  TextBetweenAll(reply, "{", "}", objects, false, 0, {}, "}", false, false, 1, PumpBetweenItems);
  CatalogueList<PanelOneProject> list;
  list.entries.reserve(objects.size());
  list.items.reserve(objects.size());
  for (const std::string& object : objects) {
    list.entries.push_back(PanelOneProject{TextBetween(object, "project_id\":\"", "\","),
                                           TextBetween(object, "country_id\":\"", "\",\"")});
    list.items.push_back(
        ProjectItem(TextBetween(object, "name\":\"", "\""), TextBetween(object, "price\":", "}")));
  }
  return list;
}

CatalogueList<PanelTwoProject> ReadPanelTwoProjects(std::string_view reply) {
  std::vector<std::string> objects;
  // Beginning at {"id skips an enclosing object that opens with another key.
  TextBetweenAll(reply, "{\"id", "}", objects, false, 0, {}, {}, false, false, 1, PumpBetweenItems);
  CatalogueList<PanelTwoProject> list;
  list.entries.reserve(objects.size());
  list.items.reserve(objects.size());
  for (const std::string& object : objects) {
    list.entries.push_back(PanelTwoProject{TextBetween(object, "project_id\":", ",\"")});
    list.items.push_back(
        ProjectItem(TextBetween(object, "name\":\"", "\""), TextBetween(object, "price\":\"", "\"")));
  }
  return list;
}

CatalogueList<CountryEntry> ReadCountries(std::string_view reply) {
  std::vector<std::string> objects;
  TextBetweenAll(reply, "{\"id", "}", objects, false, 0, {}, {}, false, false, 1, PumpBetweenItems);
  CatalogueList<CountryEntry> list;
  list.entries.reserve(objects.size());
  list.items.reserve(objects.size());
  for (const std::string& object : objects) {
    CountryEntry entry{TextBetween(object, "name\":\"", "\","), TextBetween(object, "cuy\":\"", "\"")};
    std::string item;
    // The item copies from the entry before the entry is moved into its list.
    item.append(entry.code).append("----").append(entry.name).append(kCrLf);
    list.items.push_back(std::move(item));
    list.entries.push_back(std::move(entry));
  }
  return list;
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
