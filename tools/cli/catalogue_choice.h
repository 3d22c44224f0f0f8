#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "rental/row_commands.h"
#include "rental_session.h"

namespace jiema::cli {

// The panel a command works on, as its options give it.
struct PanelChoice {
  Panel panel = Panel::kOne;
  int channel = 0;      // panel one: index of the channel combo, 0..3 ("--channel 1" is index 0)
  std::string keyword;  // UTF-8
};

// Reads --panel (one|two), --channel (1..4, panel one only, default 1) and --key. False with a
// message in `error` for a bad value.
bool ReadPanelChoice(const ParsedCommand& command, PanelChoice& choice, std::string& error);

// Puts the choice into the panel's controls (shown tab, channel, keyword) and runs the panel's project
// search as its "搜索" button does. False, with the reason in `error`, when the service did not answer
// or refused; an answer without projects is no error.
bool SearchProjects(RentalSession& session, const PanelChoice& choice, std::string& error);

// Panel two's country search with `keyword` (UTF-8); the same result as SearchProjects.
bool SearchCountries(RentalSession& session, const std::string& keyword, std::string& error);

// One item of a project combo with the ids the catalogue keeps for it (UTF-8 texts).
struct ProjectRow {
  std::string name;
  std::string price;
  std::string projectId;
  std::string countryId;  // panel one only
};
std::vector<ProjectRow> ProjectRows(RentalSession& session, Panel panel);

// Chooses project `index` (1-based, as ProjectRows lists them) in the panel's project combo. False
// when there is no such project.
bool ChooseProject(RentalSession& session, Panel panel, int index);

// Chooses the country whose code is `code` (UTF-8) in panel two's country combo; the empty code
// chooses the random-country item. False when no country has that code.
bool ChooseCountry(RentalSession& session, const std::string& code);

// The reason a catalogue search failed, from its reply (UTF-8).
std::string SearchFailure(const std::string& reply);

}  // namespace jiema::cli
