#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/number_list_model.h"
#include "rental/rental_context.h"
#include "service/number_replies.h"

// Steps that the panel-one task, the specified-number run and the panel-two task share.
namespace jiema::task_steps {

// True when `word` occurs in `text` (the system's text search: character boundaries respected).
bool Contains(std::string_view text, std::string_view word);

// The integer value of a count box; a text that is not a number counts as 0.
int CountValue(std::string_view text);

// Appends the task's row under the process-wide row lock.
RowHandle AppendRow(RentalContext& context, NumberListModel& list, std::string carrier, std::string phone,
                    std::string orderId);

// Appends the row of a rent that is about to be sent: it says that the service's reply is awaited, so
// the user sees the rent while it takes its time, and a release-all knows it holds no number yet.
RowHandle AppendWaitingRow(RentalContext& context, NumberListModel& list);

// What the row of a refused or failed rent shows: the service's message, else why there is none.
std::string RentFailureText(const RentResult& rent);

// The service rented the row's number under `rental`: marks it on the row, so that exactly one of the
// time-out, a row command or a release-all gives it back. When no task will poll it any more (a
// release-all emptied the row's list while the rent was under way, the program is ending, or, with
// `stopEndsIt`, `panel` was stopped since the task began) it is given back at once. True when the task
// polls the number.
bool HoldRentedNumber(RentalContext& context, Panel panel, bool stopEndsIt, NumberListModel& list,
                      const RowHandle& row, const std::string& phone, const RowRental& rental);

// Takes a pending row command addressed to `row`; on success writes "释放成功" or "拉黑成功" into the
// row's state and returns the command text.
std::optional<std::string> TakeRowCommand(RentalContext& context, NumberListModel& list,
                                          const RowHandle& row);

// The poll wait, then the checks that end a task at once (no release, no count): its panel's stop flag,
// the shutdown, and the row's list having been emptied meanwhile. True when the task polls on.
bool WaitForNextPoll(RentalContext& context, Panel panel, NumberListModel& list, const RowHandle& row);

// Writes "第[n]次" into the row's state.
void WritePollState(NumberListModel& list, const RowHandle& row, int n);

// Counts a number released on time-out and shows the new count on `status`.
void CountFailure(RentalContext& context, StatusBarModel& status);

// Counts a number whose SMS arrived and shows the new count on `status`.
void CountSuccess(RentalContext& context, StatusBarModel& status);

// A unit of a panel's runs begins (a task, a monitor, a click starting them) or ends. When the last
// unit under way ends, the runs have ended: panel one's status bar says so ("当前状态：运行完毕！") and
// RunState::runsEnded is raised. A unit that started nothing ends `quietly`: it tells no end.
void BeginRunUnit(RentalContext& context, Panel panel);
void EndRunUnit(RentalContext& context, Panel panel, bool quietly = false);

// Ends a run unit begun earlier when it goes out of scope.
class RunUnitEnd {
 public:
  RunUnitEnd(RentalContext& context, Panel panel) : context_(context), panel_(panel) {}
  ~RunUnitEnd() { EndRunUnit(context_, panel_); }
  RunUnitEnd(const RunUnitEnd&) = delete;
  RunUnitEnd& operator=(const RunUnitEnd&) = delete;

 private:
  RentalContext& context_;
  Panel panel_;
};

}  // namespace jiema::task_steps
