// The project and country readers over arbitrary replies, and the name and price of the items they make.
#include <string>

#include "fuzz_input.h"
#include "rental/catalogue_reader.h"

using namespace jiema;

namespace {

std::size_t Bytes(const PanelOneProject& entry) {
  return entry.projectId.size() + entry.countryId.size();
}
std::size_t Bytes(const PanelTwoProject& entry) {
  return entry.projectId.size();
}
std::size_t Bytes(const CountryEntry& entry) {
  return entry.name.size() + entry.code.size();
}

// Whatever the reply, reading it keeps within the row bound and holds texts of a small multiple of
// its size (its objects may span twice the reply and 64 KiB; entries and items copy at most twice
// that), so a huge reply ends quickly and cheaply.
template <typename Entry>
void CheckList(const CatalogueList<Entry>& list, std::string_view reply) {
  fuzz::Check(list.entries.size() == list.items.size());
  fuzz::Check(list.entries.size() <= kMaxCatalogueRows);
  fuzz::Check(!list.tooLarge || list.entries.empty());
  std::size_t held = 0;
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    held += Bytes(list.entries[i]) + list.items[i].size();
  }
  fuzz::Check(held <= 4 * (2 * reply.size() + (std::size_t{64} << 10)) + 6 * list.entries.size());
  for (const std::string& item : list.items) {
    fuzz::Check(item.size() >= 2 && item.substr(item.size() - 2) == "\r\n");
    fuzz::Check(ProjectNameOfItem(item).size() <= item.size());
    fuzz::Check(ProjectPriceOfItem(item).size() <= item.size());
  }
  fuzz::Check(list.entries.size() <= reply.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view reply = fuzz::AsText(bytes, size);
  CheckList(ReadPanelOneProjects(reply), reply);
  CheckList(ReadPanelTwoProjects(reply), reply);
  CheckList(ReadCountries(reply), reply);
  (void)ProjectNameOfItem(reply);
  (void)ProjectPriceOfItem(reply);
  return 0;
}
