#pragma once

#include <functional>
#include <optional>
#include <string>

#include "models/number_list_model.h"
#include "rental/rental_context.h"

namespace jiema {

// What a poll or the time-out release of a number names: the project, the platform's selector and,
// for the poll, the project's name and price.
struct NumberTarget {
  std::string projectId;
  int selector = 0;
  std::string name;
  std::string price;
};

// What differs between the panels' poll loops.
struct PollPlan {
  Panel panel;  // whose stop flag ends the loop
  NumberListModel& list;
  StatusBarModel& status;  // shows the failure count
  int polls;               // the poll count of the panel
  // The target a poll names now. Empty when no request can be sent (panel one without a platform):
  // that poll is skipped. The time-out release names the project and platform of the rent.
  // The target's selector also decides how the poll's reply is read (ReadPollReply).
  std::function<std::optional<NumberTarget>()> target;
};

// The poll loop of a rented number, whose row is `row`: up to `plan.polls` times, take a pending hand
// command, wait, write "第[n]次", ask for the SMS and stop at "获取成功" with the code and the SMS in
// the row. When none came (and no command or release-all took the number), writes "已超时释放", gives
// the number back and counts the failure. Ends at once on the panel's stop flag or the shutdown.
void PollUntilMessage(RentalContext& context, const PollPlan& plan, const RowHandle& row,
                      const std::string& phone, const std::string& orderId);

}  // namespace jiema
