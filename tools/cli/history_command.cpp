// history: the rentals the journal kept, newest first.
#include <string>
#include <vector>

#include "client.h"
#include "commands.h"
#include "journal/history.h"
#include "journal/journal_session.h"
#include "output.h"
#include "platform/console.h"
#include "platform/profile_file.h"
#include "rental/service_requests.h"
#include "text/cp936.h"

namespace jiema::cli {
namespace {

void PrintJson(const std::vector<journal::RentalRow>& rows) {
  for (const journal::RentalRow& row : rows) {
    JsonObject item;
    item.Add("time", row.rentedAt)
        .Add("account", row.account)
        .Add("panel", row.panel)
        .Add("platform_id", row.platformId)
        .Add("project_id", row.projectId)
        .Add("project", row.projectName)
        .Add("price", row.price)
        .Add("country", row.country)
        .Add("phone", row.phone)
        .Add("order_id", row.orderId)
        .Add("polls", static_cast<long long>(row.polls))
        .Add("code", row.code)
        .Add("sms", row.sms)
        .Add("state", row.state)
        .Add("state_text", journal::StateText(row))
        .Add("after", journal::AfterText(row))
        .Add("reply", row.returnReply);
    PrintLine(item.Text());
  }
}

void PrintTable(const std::vector<journal::RentalRow>& rows) {
  const std::vector<std::string_view>& captions = journal::HistoryColumns();
  const std::vector<std::string> header(captions.begin(), captions.end());
  std::vector<std::vector<std::string>> table;
  table.reserve(rows.size());
  for (const journal::RentalRow& row : rows) {
    std::vector<std::string> line;
    for (std::size_t column = 0; column < header.size(); ++column) {
      line.push_back(journal::HistoryCell(row, column));
    }
    table.push_back(std::move(line));
  }
  WriteOut(FormatTable(header, table, 0));
}

}  // namespace

int RunHistory(const ParsedCommand& command) {
  journal::HistoryFilter filter;
  filter.since = command.Value("since");
  filter.phone = command.Value("phone");
  filter.project = command.Value("project");
  if (command.Has("since") && !journal::IsDay(filter.since)) {
    ErrorLine("--since must be a day as YYYY-MM-DD");
    return kExitError;
  }
  if (command.Has("csv") && command.json) {
    ErrorLine("--csv and --json exclude each other");
    return kExitError;
  }
  filter.stillRented = command.Has("rented");
  journal::JournalSession session(ProgramConfigFolder());
  if (!session.Opened()) {
    ErrorLine("the journal cannot be opened in " + session.Path() + ": " + session.writer().Problem());
    return kExitError;
  }
  const std::vector<journal::RentalRow> rows = session.History(filter);
  if (command.Has("csv")) {
    const std::string csv = journal::HistoryCsv(rows);
    // A file or a pipe gets the file's bytes; a terminal the lines it can show safely.
    WriteOut(IsTerminal(StdStream::kOut) ? TerminalLines(csv.substr(3)) : csv);
  } else if (command.json) {
    PrintJson(rows);
  } else {
    PrintTable(rows);
  }
  return kExitOk;
}

int RunReleaseRented(const ParsedCommand& command) {
  Client client;
  if (!client.SignInSaved()) {
    return kExitError;
  }
  journal::JournalSession& session = client.journal();
  if (!session.Opened()) {
    ErrorLine("the journal cannot be opened in " + session.Path() + ": " + session.writer().Problem());
    return kExitError;
  }
  journal::HistoryFilter filter;
  filter.stillRented = true;
  const std::string account = Cp936ToUtf8(client.app().session().email());
  std::vector<journal::RentalRow> rows;
  for (journal::RentalRow& row : session.History(filter)) {
    if (row.account == account) {
      rows.push_back(std::move(row));
    }
  }
  ApiNumberRequests requests(client.app().numbers());
  int exit = kExitOk;
  for (const journal::ReleasedRow& result : session.ReleaseRows(rows, requests)) {
    const std::string message = journal::ReplyMessage(result.reply);
    if (result.outcome != "released") {
      exit = kExitIncomplete;
    }
    if (command.json) {
      PrintLine(JsonObject()
                    .Add("phone", result.phone)
                    .Add("project", result.projectName)
                    .Add("outcome", result.outcome)
                    .Add("message", message)
                    .Text());
      continue;
    }
    const std::string what = result.outcome == "released"  ? "released"
                             : result.outcome == "refused" ? "refused: " + TerminalText(message)
                             : result.outcome == "gave_up" ? std::string("no answer, still rented")
                                                           : std::string(
                                                                 "a rent request without reply: no number "
                                                                 "to release; see the service's site");
    PrintLine((result.phone.empty() ? std::string("-") : TerminalText(result.phone)) + " (" +
              TerminalText(result.projectName) + "): " + what);
  }
  if (rows.empty() && !command.json) {
    PrintLine("nothing is still rented");
  }
  return exit;
}

}  // namespace jiema::cli
