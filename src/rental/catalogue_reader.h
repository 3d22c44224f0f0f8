#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rental/catalogue.h"

namespace jiema {

// A catalogue read from a reply: the entries and, lined up with them, the combo item texts.
template <typename Entry>
struct CatalogueList {
  std::vector<Entry> entries;
  std::vector<std::string> items;
  bool tooLarge = false;  // the reply was refused whole (see kMaxCatalogueRows); both lists empty
};

// A real catalogue holds some hundreds of objects; a reply with more than this many is refused whole,
// as is one whose objects (which may overlap) together span more than twice the reply and 64 KiB
// besides. So reading costs time and memory within a small multiple of the reply.
inline constexpr std::size_t kMaxCatalogueRows = 20000;

// Readers of the (unescaped) project and country replies. They read the objects whatever the reply
// says; the caller tests the reply for the success word first, and tells the user of a reply refused
// as too large. Every object yields one entry, missing
// fields giving empty texts. Item texts end with CR LF.

// Panel one: every "{" starts an object that runs to the next "}" (the reply's outer object included).
CatalogueList<PanelOneProject> ReadPanelOneProjects(std::string_view reply);
// Panel two: objects run from each "{\"id" to the next "}".
CatalogueList<PanelTwoProject> ReadPanelTwoProjects(std::string_view reply);
// Countries: items for the entries only; the caller puts the random-country item first.
CatalogueList<CountryEntry> ReadCountries(std::string_view reply);

// True when a catalogue reply holds the success word "获取成功": only then are its objects read.
bool CatalogueFetched(std::string_view reply);

// The name of a project item: the text before its first "--", line breaks trimmed.
std::string ProjectNameOfItem(std::string_view item);
// The price of a project item: the text after its last "--", line breaks trimmed.
std::string ProjectPriceOfItem(std::string_view item);

}  // namespace jiema
