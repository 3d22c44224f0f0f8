// projects, countries: the catalogue searches of both panels, printed.
#include <string>

#include "catalogue_choice.h"
#include "commands.h"
#include "output.h"
#include "platform/console.h"

namespace jiema::cli {

// The options are checked before the client exists, so a bad --panel or --channel ends the command
// without a sign-in. With --json one object goes out, otherwise a table; both carry the country id
// for panel one only.
int RunProjects(const ParsedCommand& command) {
  PanelChoice choice;
  std::string error;
  if (!ReadPanelChoice(command, choice, error)) {
    ErrorLine(error);
    return kExitError;
  }
  Client client;
  // SignInSaved has already printed the reason, so nothing is added here.
  if (!client.SignInSaved()) {
    return kExitError;
  }
  // The session is declared after the client it is built on, and so is destroyed before it.
  RentalSession session(client);
  if (!SearchProjects(session, choice, error)) {
    ErrorLine(error);
    return kExitError;
  }
  const std::vector<ProjectRow> rows = ProjectRows(session, choice.panel);
  const bool one = choice.panel == Panel::kOne;
  if (command.json) {
    std::string list = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      JsonObject item;
      // The 1-based index is the number ChooseProject takes. It holds for this search only, as
      // another keyword or channel may list other projects.
      item.Add("index", static_cast<int>(i) + 1)
          .Add("name", rows[i].name)
          .Add("price", rows[i].price)
          .Add("project_id", rows[i].projectId);
      if (one) {
        item.Add("country_id", rows[i].countryId);
      }
      // The comma goes in front of each item but the first, so no rows give "[]" and one row has
      // no comma.
      list += i == 0 ? "" : ",";
      list += item.Text();
    }
    JsonObject out;
    out.Add("panel", one ? "one" : "two");
    if (one) {
      // Turns the combo index back into the number the user typed: index 0 is printed as channel
      // 1.
      out.Add("channel", choice.channel + 1);
    }
    PrintLine(out.AddRaw("projects", list + "]").Text());
    return kExitOk;
  }
  std::vector<std::vector<std::string>> table;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> line{std::to_string(i + 1), rows[i].name, rows[i].price, rows[i].projectId};
    if (one) {
      line.push_back(rows[i].countryId);
    }
    table.push_back(std::move(line));
  }
  std::vector<std::string> header{"index", "name", "price", "project_id"};
  if (one) {
    header.emplace_back("country_id");
  }
  WriteOut(FormatTable(header, table, TerminalColumns()));
  // An empty catalogue is a success: the table's header still goes out, the note goes to standard
  // error, and the exit code stays 0.
  if (rows.empty()) {
    WriteErr("no projects found\n");
  }
  return kExitOk;
}

// Takes no panel option, as the search is always panel two's. Without --key the keyword is the
// empty string.
int RunCountries(const ParsedCommand& command) {
  Client client;
  if (!client.SignInSaved()) {
    return kExitError;
  }
  RentalSession session(client);
  std::string error;
  if (!SearchCountries(session, command.Value("key"), error)) {
    ErrorLine(error);
    return kExitError;
  }
  // These entries come straight from the catalogue, not through ProjectRows, so each text needs
  // its own FromLocal before it is printed.
  const std::vector<CountryEntry> entries = session.context().catalogues.countries.Entries();
  if (command.json) {
    std::string list = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      list += i == 0 ? "" : ",";
      list += JsonObject()
                  .Add("index", static_cast<int>(i) + 1)
                  .Add("code", FromLocal(entries[i].code))
                  .Add("name", FromLocal(entries[i].name))
                  .Text();
    }
    PrintLine(JsonObject().AddRaw("countries", list + "]").Text());
    return kExitOk;
  }
  std::vector<std::vector<std::string>> table;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The index only numbers the lines; ChooseCountry looks a country up by its code.
    table.push_back({std::to_string(i + 1), FromLocal(entries[i].code), FromLocal(entries[i].name)});
  }
  WriteOut(FormatTable({"index", "code", "name"}, table, TerminalColumns()));
  if (entries.empty()) {
    WriteErr("no countries found\n");
  }
  return kExitOk;
}

}  // namespace jiema::cli
