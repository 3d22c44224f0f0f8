// The project and country readers over arbitrary replies, and the name and price of the items they make.
#include <string>

#include "fuzz_input.h"
#include "rental/catalogue_reader.h"

using namespace jiema;

namespace {

template <typename Entry>
void CheckList(const CatalogueList<Entry>& list, std::string_view reply) {
  fuzz::Check(list.entries.size() == list.items.size());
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
