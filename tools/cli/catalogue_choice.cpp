#include "catalogue_choice.h"

#include "app/local_text.h"
#include "output.h"
#include "rental/catalogue_reader.h"
#include "rental/catalogue_search.h"
#include "service/number_replies.h"

namespace jiema::cli {
namespace {

constexpr int kChannels = 4;

// A project item is name "--" price CR LF: the name ends at the first "--", the price follows the last.
ProjectRow RowOfItem(const std::string& item) {
  ProjectRow row;
  row.name = FromLocal(ProjectNameOfItem(item));
  row.price = FromLocal(ProjectPriceOfItem(item));
  return row;
}

bool Answered(RentalSession& session, const StatusBarModel& status, std::string& error) {
  const std::string reply = session.catalogueRequests().LastReply();
  if (CatalogueFetched(reply)) {
    // A list refused as too large is told on the panel's status bar, as in the window.
    const std::string told = status.Part(kStatusState);
    if (told.ends_with(Local("过大，未载入"))) {
      error = ForTerminal(told);
      return false;
    }
    return true;
  }
  error = SearchFailure(reply);
  return false;
}

}  // namespace

std::string SearchFailure(const std::string& reply) {
  if (reply.empty()) {
    return "the service did not answer";
  }
  const std::string message = ServiceMessage(reply);
  return "the service refused: " + ForTerminal(message.empty() ? reply : message);
}

// `choice.panel` is written before the channel is checked, so after a false result `choice` may be
// half filled and must not be used. Without --channel the preset index 0 stays.
bool ReadPanelChoice(const ParsedCommand& command, PanelChoice& choice, std::string& error) {
  const std::string panel = command.Value("panel");
  if (panel == "one" || panel == "1") {
    choice.panel = Panel::kOne;
  } else if (panel == "two" || panel == "2") {
    choice.panel = Panel::kTwo;
  } else {
    error = "--panel must be 'one' or 'two', not '" + panel + "'";
    return false;
  }
  if (command.Has("channel")) {
    if (choice.panel == Panel::kTwo) {
      error = "--channel is for panel one only (panel two has no channels)";
      return false;
    }
    const auto channel = WholeNumber(command.Value("channel"), 1, kChannels);
    if (!channel) {
      error = "--channel must be a number from 1 to 4";
      return false;
    }
    // The option counts from 1 and the combo from 0: "--channel 3" selects index 2.
    choice.channel = *channel - 1;
  }
  choice.keyword = command.Value("key");
  return true;
}

bool SearchProjects(RentalSession& session, const PanelChoice& choice, std::string& error) {
  MainModels& models = session.models();
  RentalContext& context = session.context();
  if (choice.panel == Panel::kOne) {
    models.tab.SetCurrent(kTabPanelOne);
    models.one.platform.Select(choice.channel);
    models.one.keyword.SetText(Local(choice.keyword));
    PanelOneProjectSearch(context);
    return Answered(session, models.one.status, error);
  } else {
    models.tab.SetCurrent(kTabPanelTwo);
    models.two.projectKeyword.SetText(Local(choice.keyword));
    PanelTwoProjectSearch(context);
  }
  return Answered(session, models.two.status, error);
}

bool SearchCountries(RentalSession& session, const std::string& keyword, std::string& error) {
  session.models().tab.SetCurrent(kTabPanelTwo);
  session.models().two.countryKeyword.SetText(Local(keyword));
  CountrySearch(session.context());
  return Answered(session, session.models().two.status, error);
}

// The combo's items hold name and price, the catalogue's entries hold the ids, and the two lists
// are joined by position. The loops stop at the shorter list: three items with two entries give
// two rows. Both lists must come from the same search.
std::vector<ProjectRow> ProjectRows(RentalSession& session, Panel panel) {
  MainModels& models = session.models();
  Catalogues& catalogues = session.context().catalogues;
  std::vector<ProjectRow> rows;
  if (panel == Panel::kOne) {
    const std::vector<std::string> items = models.one.project.Items();
    const std::vector<PanelOneProject> entries = catalogues.panelOne.Entries();
    for (std::size_t i = 0; i < items.size() && i < entries.size(); ++i) {
      ProjectRow row = RowOfItem(items[i]);
      row.projectId = FromLocal(entries[i].projectId);
      row.countryId = FromLocal(entries[i].countryId);
      rows.push_back(std::move(row));
    }
  } else {
    const std::vector<std::string> items = models.two.project.Items();
    const std::vector<PanelTwoProject> entries = catalogues.panelTwo.Entries();
    for (std::size_t i = 0; i < items.size() && i < entries.size(); ++i) {
      ProjectRow row = RowOfItem(items[i]);
      row.projectId = FromLocal(entries[i].projectId);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// An empty combo has a count of 0, so every index is refused until a search has filled it. Index 1
// selects item 0.
bool ChooseProject(RentalSession& session, Panel panel, int index) {
  ComboBoxModel& combo = panel == Panel::kOne ? session.models().one.project : session.models().two.project;
  if (index < 1 || index > combo.Count()) {
    return false;
  }
  combo.Select(index - 1);
  return true;
}

bool ChooseCountry(RentalSession& session, const std::string& code) {
  ComboBoxModel& combo = session.models().two.country;
  if (code.empty()) {
    combo.Select(0);
    // Reading the selection back tells whether item 0 could really be selected.
    return combo.Selected() == 0;
  }
  // The entries keep their codes in the core's code page, so the wanted code is converted once and
  // compared there.
  const std::string wanted = Local(code);
  const std::vector<CountryEntry> entries = session.context().catalogues.countries.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].code == wanted) {
      // Item 0 is the random country, so entry i sits at combo item i + 1: the entry at index 4 is
      // item 5.
      combo.Select(static_cast<int>(i) + 1);
      return true;
    }
  }
  return false;
}

}  // namespace jiema::cli
