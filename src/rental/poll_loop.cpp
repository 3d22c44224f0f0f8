#include "rental/poll_loop.h"

#include <optional>

#include "rental/release_retry.h"
#include "rental/rental_texts.h"
#include "rental/task_steps.h"
#include "service/number_replies.h"

namespace jiema {

void PollUntilMessage(RentalContext& context, const PollPlan& plan, const RowHandle& row,
                      const std::string& phone, const std::string& orderId) {
  NumberListModel& list = plan.list;
  // An SMS or a hand command took the number: it is not given back on time-out.
  bool taken = false;
  for (int n = 1; n <= plan.polls; ++n) {
    if (const std::optional<std::string> command = task_steps::TakeRowCommand(context, list, row)) {
      taken = !command->empty();
      break;
    }
    if (!task_steps::WaitForNextPoll(context, plan.panel, list, row)) {
      return;
    }
    task_steps::WritePollState(list, row, n);
    const std::optional<NumberTarget> target = plan.target();
    if (!target) {
      continue;
    }
    const std::string message = context.numbers
                                    .Send({.op = NumberOp::kGetMessage,
                                           .projectId = target->projectId,
                                           .phone = phone,
                                           .selector = target->selector,
                                           .orderId = orderId,
                                           .projectName = target->name,
                                           .price = target->price})
                                    .text;
    const PollReply reply = ReadPollReply(message, target->selector);
    if (reply.delivered) {
      list.SetCell(row, kColumnCode, reply.code);
      list.SetCell(row, kColumnSms, reply.sms);
      // An empty SMS field brings no SMS: the number is given back as on time-out.
      taken = reply.smsFound;
      task_steps::CountSuccess(context, plan.status);
      if (context.journal != nullptr) {
        context.journal->MessageArrived(phone, orderId, reply.code, reply.sms);
      }
      break;
    }
  }

  if (taken) {
    return;
  }
  // Whoever takes the rental gives the number back: a release-all or a row command may have been first.
  const std::optional<RowRental> rental = list.TakeRental(row);
  if (!rental) {
    return;
  }
  list.SetCell(row, kColumnState, JIEMA_TEXT("已超时释放"));
  if (context.journal != nullptr) {
    context.journal->TimedOut(phone, orderId);
  }
  context.releases.Release({rental->projectId, phone, rental->selector, ReleaseReason::kTimeOut});
  task_steps::CountFailure(context, plan.status);
}

}  // namespace jiema
