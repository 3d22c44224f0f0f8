#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_session.h"
#include "journal/journal_store.h"

// The history of rentals as the user reads it: the state texts, the columns, CSV and JSON.
namespace jiema::journal {

// What became of the number, in the words of the number lists ("未释放": a clean exit left it rented).
std::string StateText(const RentalRow& row);

// What was done to the number after its state was reached, in a column of its own: a delivered number
// stays "已收到" whatever its release at exit or its blacklist met ("已释放", "释放被拒", "释放无回复",
// "已拉黑", "拉黑无回复"); empty when nothing was sent.
std::string AfterText(const RentalRow& row);

// The columns of the history (UTF-8 captions) and the text of each cell.
const std::vector<std::string_view>& HistoryColumns();
std::string HistoryCell(const RentalRow& row, std::size_t column);

// The rows as CSV (RFC 4180, CRLF line ends), UTF-8 with a byte-order mark so that spreadsheet
// programs read the Chinese texts right; a header line first. Anyone can send an SMS, so no cell may
// open as a formula: a field starting with = + - @ TAB or CR gets a leading apostrophe, and so does a
// phone, order id or code that begins like a number, which keeps it text (leading zeros, long ids).
std::string HistoryCsv(const std::vector<RentalRow>& rows);

// The service's message in a reply (the text after "message":"), or the reply itself when it has none.
std::string ReplyMessage(std::string_view reply);

// What the user is told after a start that gave back the numbers of a run that did not end cleanly:
// how many and which (UTF-8).
std::string RecoveryMessage(const std::vector<RecoveredNumber>& numbers);

// Reads a day "YYYY-MM-DD" (a real date); false otherwise.
bool IsDay(std::string_view text);

}  // namespace jiema::journal
