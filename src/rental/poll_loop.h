#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The markers around a field of a reply.
struct ReplyField {
  std::string_view left;
  std::string_view right;
};

// How a poll reply holds the SMS text after its left marker.
enum class SmsField {
  kBetweenMarkers,  // up to the right marker
  // A string value: up to its closing quote (QuotedValueAfter), not to the first quote, which may
  // stand inside the text.
  kQuotedValue,
  // An object whose one member is the text ("name":"text"}): the member's value up to its closing
  // quote, a "}" in the text included. A reply of another form is read between the markers.
  kOnlyMemberValue,
};

// What differs between the panels' poll loops.
struct PollPlan {
  Panel panel;  // whose stop flag ends the loop
  NumberListModel& list;
  StatusBarModel& status;  // shows the failure count
  int polls;               // the poll count of the panel
  // The target a poll names now. Empty when no request can be sent (panel one without a platform):
  // that poll is skipped. The time-out release names the project and platform of the rent.
  std::function<std::optional<NumberTarget>()> target;
  ReplyField code;  // the fields of a "获取成功" reply
  ReplyField sms;
  // What the row shows of the SMS field (the field as read when not given).
  std::string (*smsShown)(std::string_view field) = nullptr;
  // How the SMS text is found after `sms.left`.
  SmsField smsField = SmsField::kBetweenMarkers;
};

// The string value that begins right after `left` in a reply whose escapes are decoded already, so a
// quote inside the value is no longer escaped: the closing quote is the first one followed by the end
// of its object or array ("}", "]", the end of the text) or by the next member ("," then a quoted name
// and ":"). Empty when `left` is missing or no quote closes the value.
std::string QuotedValueAfter(std::string_view text, std::string_view left);

// The SMS of a reply whose SMS field is the one member of an object, read as `name":"value"` (the
// reply's escapes are decoded already): the value. Any other text comes back as it is.
std::string MemberValueOrText(std::string_view field);

// The poll loop of a rented number, whose row is `row`: up to `plan.polls` times, take a pending hand
// command, wait, write "第[n]次", ask for the SMS and stop at "获取成功" with the code and the SMS in
// the row. When none came (and no command or release-all took the number), writes "已超时释放", gives
// the number back and counts the failure. Ends at once on the panel's stop flag or the shutdown.
void PollUntilMessage(RentalContext& context, const PollPlan& plan, const RowHandle& row,
                      const std::string& phone, const std::string& orderId);

}  // namespace jiema
