// release, blacklist: the number list's row commands on a number given on the command line.
#include <string>

#include "app/local_text.h"
#include "catalogue_choice.h"
#include "commands.h"
#include "output.h"
#include "service/number_replies.h"
#include "window/main_window_handlers.h"

namespace jiema::cli {
namespace {

constexpr int kMaxIndex = 1000000;

// Puts PHONE into the panel's number list as the selected row, the way the user has it in front of
// them when they choose "释放手机号" or "拉黑", then runs that command.
int RunRowCommand(const ParsedCommand& command, bool blacklist) {
  PanelChoice choice;
  std::string error;
  if (!ReadPanelChoice(command, choice, error)) {
    ErrorLine(error);
    return kExitError;
  }
  const auto index = WholeNumber(command.Value("project"), 1, kMaxIndex);
  if (!index) {
    ErrorLine("--project must be a project index as 'projects' lists it");
    return kExitError;
  }
  const std::string& phone = command.positionals[0];
  Client client;
  if (!client.SignInSaved()) {
    return kExitError;
  }
  RentalSession session(client);
  if (!SearchProjects(session, choice, error)) {
    ErrorLine(error);
    return kExitError;
  }
  if (!ChooseProject(session, choice.panel, *index)) {
    ErrorLine("no project " + std::to_string(*index) + " in the catalogue (see 'jiema-cli projects')");
    return kExitError;
  }
  RentalContext& context = session.context();
  NumberListModel& list = ListOf(context.models, choice.panel);
  NumberRowCells cells;
  cells[kColumnPhone] = Local(phone);
  list.AppendRow(cells);
  list.SetSelection(0, {0});
  if (blacklist) {
    BlacklistRow(context, choice.panel);
  } else {
    ReleaseCurrentRow(context);
  }
  const auto sent = blacklist ? session.requests().Blacklisted() : session.requests().Released();
  const bool answered = !sent.empty() && sent.back().answered;
  const std::string reply = answered ? sent.back().reply : std::string();
  const ReturnReply read = ReadReturnReply(reply);
  const bool done = read.succeeded;
  const std::string& message = read.message;
  if (command.json) {
    PrintLine(JsonObject()
                  .Add("phone", phone)
                  .Add(blacklist ? "blacklisted" : "released", done)
                  .Add("message", FromLocal(message))
                  .Text());
  } else if (done) {
    PrintLine(TerminalText(phone) + ": " + ForTerminal(message));
  }
  if (!answered) {
    ErrorLine("the service did not answer");
    return kExitError;
  }
  if (!done) {
    ErrorLine("the service refused: " + ForTerminal(message.empty() ? reply : message));
    return kExitIncomplete;
  }
  return kExitOk;
}

}  // namespace

int RunRelease(const ParsedCommand& command) {
  if (command.Has("rented")) {
    if (!command.positionals.empty() || command.Has("panel") || command.Has("project")) {
      ErrorLine("--rented takes no PHONE, --panel nor --project: each number goes under its own");
      return kExitError;
    }
    return RunReleaseRented(command);
  }
  for (const std::string_view option : {"panel", "project"}) {
    if (!command.Has(option)) {
      ErrorLine("option --" + std::string(option) + " is required");
      return kExitError;
    }
  }
  if (command.positionals.empty()) {
    ErrorLine("missing PHONE");
    return kExitError;
  }
  return RunRowCommand(command, false);
}

int RunBlacklist(const ParsedCommand& command) {
  return RunRowCommand(command, true);
}

}  // namespace jiema::cli
