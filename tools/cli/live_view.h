#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/number_list_model.h"
#include "rental/row_commands.h"

namespace jiema::cli {

// How the number list is shown while a run works.
enum class ViewMode {
  kRedraw,  // a table redrawn in place (a terminal that moves the cursor)
  kLines,   // one tab-separated line per row change (a pipe or a plain terminal)
  kJson,    // one JSON object per row change
};

// What became of the numbers of a run.
struct RunOutcome {
  int rows = 0;
  int received = 0;  // the SMS arrived
  int missed = 0;    // timed out, refused, released or blacklisted by hand, or stopped
};

// A row of the list whose SMS arrived (code or text written, and not released on time-out).
bool RowReceived(const NumberRowCells& cells);
RunOutcome Outcome(const std::vector<NumberListModel::Row>& rows);

// Shows a panel's number list as it changes. Texts of the rows are the core's (code page 936).
class LiveView {
 public:
  // `columns` and `rows`: the terminal's size for the redrawn table (0: unknown). A list taller than the
  // terminal shows its last rows, since going back up past the top of the screen is not possible.
  LiveView(ViewMode mode, Panel panel, int columns, int rows);

  // Shows what changed since the last call (everything on the first call, or after the list was
  // emptied and so took a new identity).
  void Update(const NumberListModel::Snapshot& list);

  // The numbers given back by the release after an interrupt (phones and replies, code page 936).
  // `answered`: the service itself replied (an error page or no reply is no answer).
  void Released(const std::string& phone, const std::string& reply, bool answered);

  // The last line: what became of the numbers, the exit code and whether the run was interrupted.
  void Finish(const RunOutcome& outcome, int exitCode, bool interrupted);

 private:
  void Redraw(const NumberListModel::Snapshot& list);
  void EmitRow(int position, const NumberRowCells& cells);

  ViewMode mode_;
  Panel panel_;
  int columns_;
  int rows_;
  std::uint64_t listId_ = 0;
  std::vector<NumberRowCells> shown_;
  int drawnLines_ = 0;
};

}  // namespace jiema::cli
