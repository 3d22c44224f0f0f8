#include "rental/catalogue_search.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "models/channel_table.h"
#include "rental/catalogue_reader.h"
#include "rental/rental_texts.h"

namespace jiema {
namespace {

// A reply refused as too large is handled like a failed one, but unlike a failure it is no passing
// fault of the network: the user is told on the panel's status bar.
void TellTooLarge(StatusBarModel& status, const std::string& what) {
  status.SetPart(kStatusState, what + JIEMA_TEXT("过大，未载入"));
}

}  // namespace

void PanelOneProjectSearch(RentalContext& context) {
  PanelOneModel& panel = context.models.one;
  Catalogue<PanelOneProject>& catalogue = context.catalogues.panelOne;
  const auto gate = catalogue.EnterSearch();
  const Channel* channel = ChannelAt(panel.platform.Selected());
  if (channel != nullptr) {
    catalogue.Replace({}, {}, -1);
    const std::string reply = context.catalogueRequests.ProjectList(PlatformId(channel->selector).value_or(0),
                                                                    panel.keyword.Text());
    if (CatalogueFetched(reply)) {
      CatalogueList<PanelOneProject> list = ReadPanelOneProjects(reply);
      if (!list.tooLarge) {
        catalogue.Replace(std::move(list.entries), std::move(list.items), 0);
        return;
      }
      TellTooLarge(panel.status, JIEMA_TEXT("项目列表"));
    }
  }
  catalogue.Combo().Select(0);
}

void PanelTwoProjectSearch(RentalContext& context) {
  PanelTwoModel& panel = context.models.two;
  Catalogue<PanelTwoProject>& catalogue = context.catalogues.panelTwo;
  const auto gate = catalogue.EnterSearch();
  if (context.models.tab.Current() == kTabPanelTwo) {
    const std::string reply = context.catalogueRequests.ProjectList(PlatformId(kPanelTwoSelector).value_or(0),
                                                                    panel.projectKeyword.Text());
    if (CatalogueFetched(reply)) {
      CatalogueList<PanelTwoProject> list = ReadPanelTwoProjects(reply);
      if (!list.tooLarge) {
        catalogue.Replace(std::move(list.entries), std::move(list.items), 0);
        return;
      }
      TellTooLarge(panel.status, JIEMA_TEXT("项目列表"));
    }
  }
  catalogue.Combo().Select(0);
}

void CountrySearch(RentalContext& context) {
  PanelTwoModel& panel = context.models.two;
  Catalogue<CountryEntry>& catalogue = context.catalogues.countries;
  const auto gate = catalogue.EnterSearch();
  if (context.models.tab.Current() == kTabPanelTwo) {
    const std::string reply = context.catalogueRequests.CountryList(panel.countryKeyword.Text());
    if (CatalogueFetched(reply)) {
      CatalogueList<CountryEntry> list = ReadCountries(reply);
      if (list.tooLarge) {
        TellTooLarge(panel.status, JIEMA_TEXT("国家列表"));
        catalogue.Combo().Select(0);
        return;
      }
      // Item 0 is the random country; the entries start with the combo's second item.
      std::vector<std::string> items(1, JIEMA_TEXT("----随机国家----"));
      items.insert(items.end(), std::make_move_iterator(list.items.begin()),
                   std::make_move_iterator(list.items.end()));
      catalogue.Replace(std::move(list.entries), std::move(items), 0);
      return;
    }
  }
  catalogue.Combo().Select(0);
}

}  // namespace jiema
