#include "live_view.h"

#include "app/local_text.h"
#include "output.h"
#include "service/number_replies.h"

namespace jiema::cli {
namespace {

// The columns shown on a terminal; order_id stays hidden as in the window (one pixel wide there).
constexpr int kShownColumns[] = {kColumnRowNumber, kColumnCarrier, kColumnPhone,
                                 kColumnState,     kColumnCode,    kColumnSms};

std::vector<std::string> Header() {
  return {"序号", "运营商", "手机号", "状态", "验证码", "短信内容"};
}

std::vector<std::string> ShownCells(const NumberRowCells& cells) {
  std::vector<std::string> out;
  for (const int column : kShownColumns) {
    out.push_back(FromLocal(cells[static_cast<std::size_t>(column)]));
  }
  return out;
}

}  // namespace

bool RowReceived(const NumberRowCells& cells) {
  const bool arrived = !cells[kColumnCode].empty() || !cells[kColumnSms].empty();
  return arrived && cells[kColumnState] != Local("已超时释放");
}

RunOutcome Outcome(const std::vector<NumberListModel::Row>& rows) {
  RunOutcome outcome;
  for (const auto& row : rows) {
    ++outcome.rows;
    if (RowReceived(row.cells)) {
      ++outcome.received;
    } else {
      ++outcome.missed;
    }
  }
  return outcome;
}

LiveView::LiveView(ViewMode mode, Panel panel, int columns, int rows)
    : mode_(mode), panel_(panel), columns_(columns), rows_(rows) {}

void LiveView::Update(const NumberListModel::Snapshot& list) {
  if (list.list != listId_) {
    listId_ = list.list;
    shown_.clear();
  }
  if (mode_ == ViewMode::kRedraw) {
    Redraw(list);
    return;
  }
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const NumberRowCells& cells = list.rows[i].cells;
    if (i < shown_.size() && shown_[i] == cells) {
      continue;
    }
    EmitRow(static_cast<int>(i), cells);
    if (i >= shown_.size()) {
      shown_.resize(i + 1);
    }
    shown_[i] = cells;
  }
}

void LiveView::Redraw(const NumberListModel::Snapshot& list) {
  std::vector<NumberRowCells> cells;
  for (const auto& row : list.rows) {
    cells.push_back(row.cells);
  }
  if (cells == shown_ && drawnLines_ > 0) {
    return;
  }
  shown_ = std::move(cells);
  // The header, the rows and the line the cursor rests on must fit on the screen.
  const std::size_t room = rows_ > 3 ? static_cast<std::size_t>(rows_ - 3) : shown_.size();
  const std::size_t first = shown_.size() > room ? shown_.size() - room : 0;
  std::vector<std::vector<std::string>> table;
  for (std::size_t i = first; i < shown_.size(); ++i) {
    table.push_back(ShownCells(shown_[i]));
  }
  const int width = columns_ > 1 ? columns_ - 1 : 0;
  std::string text;
  if (drawnLines_ > 0) {
    // Back to the first line of the last drawing, which is then cleared to the end of the screen.
    text += "\x1b[" + std::to_string(drawnLines_) + "A\r\x1b[J";
  }
  const std::string drawing = FormatTable(Header(), table, width);
  text += drawing;
  drawnLines_ = 0;
  for (const char c : drawing) {
    drawnLines_ += c == '\n' ? 1 : 0;
  }
  WriteOut(text);
}

void LiveView::EmitRow(int position, const NumberRowCells& cells) {
  if (mode_ == ViewMode::kJson) {
    PrintLine(JsonObject()
                  .Add("event", "row")
                  .Add("panel", panel_ == Panel::kOne ? "one" : "two")
                  .Add("row", position + 1)
                  .Add("carrier", FromLocal(cells[kColumnCarrier]))
                  .Add("phone", FromLocal(cells[kColumnPhone]))
                  .Add("state", FromLocal(cells[kColumnState]))
                  .Add("code", FromLocal(cells[kColumnCode]))
                  .Add("sms", FromLocal(cells[kColumnSms]))
                  .Add("order_id", FromLocal(cells[kColumnOrderId]))
                  .Text());
    return;
  }
  std::string line;
  for (const auto& cell : ShownCells(cells)) {
    line += line.empty() ? "" : "\t";
    line += FitCells(cell, DisplayWidth(cell), false);
  }
  PrintLine(line);
}

void LiveView::Released(const std::string& phone, const std::string& reply, bool answered) {
  const std::string message = answered ? ServiceMessage(reply) : std::string();
  if (mode_ == ViewMode::kJson) {
    PrintLine(JsonObject()
                  .Add("event", "released")
                  .Add("phone", FromLocal(phone))
                  .Add("answered", answered)
                  .Add("message", FromLocal(message))
                  .Text());
    return;
  }
  WriteErr("released " + ForTerminal(phone) + ": " + (!answered ? "no answer" : ForTerminal(message)) + "\n");
}

void LiveView::Finish(const RunOutcome& outcome, int exitCode, bool interrupted) {
  if (mode_ == ViewMode::kJson) {
    PrintLine(JsonObject()
                  .Add("event", "done")
                  .Add("rows", outcome.rows)
                  .Add("received", outcome.received)
                  .Add("missed", outcome.missed)
                  .Add("interrupted", interrupted)
                  .Add("exit_code", exitCode)
                  .Text());
    return;
  }
  WriteErr(std::to_string(outcome.rows) + " number(s): " + std::to_string(outcome.received) + " with SMS, " +
           std::to_string(outcome.missed) + " without" + (interrupted ? " (interrupted)" : "") + "\n");
}

}  // namespace jiema::cli
