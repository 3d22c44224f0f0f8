#include "rental/task_steps.h"

#include <charconv>
#include <mutex>

#include "concurrency/lock_object.h"
#include "rental/release_retry.h"
#include "rental/rental_texts.h"
#include "text/text_search.h"

namespace jiema::task_steps {

bool Contains(std::string_view text, std::string_view word) {
  return FindText(text, word) > 0;
}

int CountValue(std::string_view text) {
  // The integer value of a text as the form reads it: leading blanks and a sign, then digits; anything
  // else gives 0.
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
    ++at;
  }
  if (at < text.size() && text[at] == '+') {
    ++at;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

RowHandle AppendRow(RentalContext& context, NumberListModel& list, std::string carrier, std::string phone,
                    std::string orderId) {
  NumberRowCells cells;
  cells[kColumnCarrier] = std::move(carrier);
  cells[kColumnPhone] = std::move(phone);
  cells[kColumnOrderId] = std::move(orderId);
  context.rowLock.Enter();
  const RowHandle row = list.AppendRow(std::move(cells));
  context.rowLock.Leave();
  return row;
}

RowHandle AppendWaitingRow(RentalContext& context, NumberListModel& list) {
  NumberRowCells cells;
  cells[kColumnState] = JIEMA_TEXT("等待服务回复…");
  context.rowLock.Enter();
  const RowHandle row = list.AppendRow(std::move(cells));
  context.rowLock.Leave();
  return row;
}

std::string RentFailureText(const RentResult& rent) {
  if (!rent.answered) {
    return JIEMA_TEXT("服务无回复");  // no connection, or no reply within the request's deadline
  }
  return rent.message.empty() ? JIEMA_TEXT("取号失败") : rent.message;
}

bool HoldRentedNumber(RentalContext& context, Panel panel, bool stopEndsIt, NumberListModel& list,
                      const RowHandle& row, const std::string& phone, const RowRental& rental) {
  RowRental giveBack = rental;
  ReleaseReason reason = ReleaseReason::kReleaseAll;
  if (list.SetRental(row, rental)) {
    const bool closing = context.threads.Closing();
    // The row went into the list a release-all left (the stop came between the task's start and its
    // row): the task would end at its first wait without giving the number back.
    const bool stopped = stopEndsIt && context.run.StopFlag(panel).load() == 1;
    if (!closing && !stopped) {
      return true;
    }
    std::optional<RowRental> taken = list.TakeRental(row);
    if (!taken) {
      return false;  // a release-all took it meanwhile and gives it back
    }
    giveBack = std::move(*taken);
    if (closing) {
      reason = ReleaseReason::kExit;
    } else {
      list.SetCell(row, kColumnState, JIEMA_TEXT("释放成功"));
    }
  } else if (context.threads.Closing()) {
    reason = ReleaseReason::kExit;
  }
  context.releases.Release({giveBack.projectId, phone, giveBack.selector, reason});
  return false;
}

std::optional<std::string> TakeRowCommand(RentalContext& context, NumberListModel& list,
                                          const RowHandle& row) {
  std::optional<std::string> command = context.run.pendingRowCommand.Take(row.list, row.RowNumber());
  if (!command) {
    return std::nullopt;
  }
  if (*command == JIEMA_TEXT("释放手机号子程序")) {
    list.SetCell(row, kColumnState, JIEMA_TEXT("释放成功"));
  } else if (*command == JIEMA_TEXT("拉黑手机号子程序")) {
    list.SetCell(row, kColumnState, JIEMA_TEXT("拉黑成功"));
  }
  return command;
}

bool WaitForNextPoll(RentalContext& context, Panel panel, NumberListModel& list, const RowHandle& row) {
  if (!context.Delay(kPollWait)) {
    return false;
  }
  if (context.run.StopFlag(panel).load() == 1 || context.threads.Closing()) {
    return false;
  }
  // After a release-all the number has been released and the row is gone: whatever the stop flag says
  // by now (a new run may have cleared it), this task has nothing left to do.
  return list.IsCurrentList(row);
}

void WritePollState(NumberListModel& list, const RowHandle& row, int n) {
  list.SetCell(row, kColumnState, JIEMA_TEXT("第[") + std::to_string(n) + JIEMA_TEXT("]次"));
}

void CountFailure(RentalContext& context, StatusBarModel& status) {
  const int count = context.run.failureCount.fetch_add(1) + 1;
  status.SetPart(kStatusFailure, JIEMA_TEXT("失败数量：") + std::to_string(count));
}

void CountSuccess(RentalContext& context, StatusBarModel& status) {
  const int count = context.run.successCount.fetch_add(1) + 1;
  status.SetPart(kStatusSuccess, JIEMA_TEXT("成功数量：") + std::to_string(count));
}

void BeginRunUnit(RentalContext& context, Panel panel) {
  context.run.UnitsUnderWay(panel).fetch_add(1);
}

void EndRunUnit(RentalContext& context, Panel panel, bool quietly) {
  if (context.run.UnitsUnderWay(panel).fetch_sub(1) != 1 || quietly) {
    return;
  }
  if (panel == Panel::kOne) {
    // A click may have begun a new run since: its "运行中" stands.
    const std::lock_guard<std::mutex> lock(context.run.stateTextMutex);
    if (context.run.UnitsUnderWay(panel).load() == 0) {
      context.models.one.status.SetPart(kStatusState, JIEMA_TEXT("当前状态：运行完毕！"));
    }
  }
  context.run.runsEnded.fetch_add(1);
  context.models.feed.Bump();
}

}  // namespace jiema::task_steps
