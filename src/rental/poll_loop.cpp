#include "rental/poll_loop.h"

#include <optional>

#include "rental/release_retry.h"
#include "rental/rental_texts.h"
#include "rental/task_steps.h"
#include "text/reply_text.h"
#include "text/text_search.h"

namespace jiema {

std::string MemberValueOrText(std::string_view field) {
  // The markers are ASCII below 0x40, which never occur inside a two-byte character: plain byte
  // searches find them only where they stand.
  const std::size_t separator = field.find("\":\"");
  if (separator == std::string_view::npos || separator == 0 || field.size() < separator + 4 ||
      field.back() != '"') {
    return std::string(field);
  }
  for (const char c : field.substr(0, separator)) {
    const bool nameCharacter =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!nameCharacter) {
      return std::string(field);
    }
  }
  const std::string_view value = field.substr(separator + 3, field.size() - separator - 4);
  // A further member after this one: not one member, shown as read.
  const std::size_t next = value.find("\",\"");
  if (next != std::string_view::npos && value.find("\":", next) != std::string_view::npos) {
    return std::string(field);
  }
  return std::string(value);
}

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// True when the quote at `quote` closes a value: what follows it ends the object or array or begins
// the next member.
bool ClosesValue(std::string_view text, std::size_t quote) {
  const std::string_view rest = text.substr(quote + 1);
  if (rest.empty() || rest[0] == '}' || rest[0] == ']') {
    return true;
  }
  if (rest.size() < 2 || rest[0] != ',' || rest[1] != '"') {
    return false;
  }
  std::size_t at = 2;
  while (at < rest.size() && IsNameCharacter(rest[at])) {
    ++at;
  }
  return at > 2 && rest.substr(at, 2) == "\":";
}

}  // namespace

namespace {

// The SMS of a reply whose field after `left` is an object of one member: its value; nullopt for a
// reply of another form.
std::optional<std::string> OnlyMemberValueAfter(std::string_view text, std::string_view left) {
  const int found = FindText(text, left);
  if (found <= 0) {
    return std::nullopt;
  }
  std::size_t at = static_cast<std::size_t>(found - 1) + left.size();
  const std::size_t nameBegin = at;
  while (at < text.size() && IsNameCharacter(text[at])) {
    ++at;
  }
  if (at == nameBegin || text.substr(at, 3) != "\":\"") {
    return std::nullopt;
  }
  const std::string_view member = text.substr(found - 1, at + 3 - static_cast<std::size_t>(found - 1));
  std::string value = QuotedValueAfter(text, member);
  // The value's closing quote must end the object: a further member is not this form.
  const int close = FindText(text, member) + static_cast<int>(member.size() + value.size());
  if (static_cast<std::size_t>(close) >= text.size() || text[static_cast<std::size_t>(close)] != '}') {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string QuotedValueAfter(std::string_view text, std::string_view left) {
  const int found = FindText(text, left);
  if (found <= 0) {
    return {};
  }
  const std::size_t begin = static_cast<std::size_t>(found - 1) + left.size();
  // Quotes are searched as characters: the byte may also end a two-byte character.
  for (int quote = FindText(text, "\"", static_cast<int>(begin) + 1); quote > 0;
       quote = FindText(text, "\"", quote + 1)) {
    const auto at = static_cast<std::size_t>(quote - 1);
    if (ClosesValue(text, at)) {
      return std::string(text.substr(begin, at - begin));
    }
  }
  return {};
}

void PollUntilMessage(RentalContext& context, const PollPlan& plan, const RowHandle& row,
                      const std::string& phone, const std::string& orderId) {
  NumberListModel& list = plan.list;
  std::string held;
  for (int n = 1; n <= plan.polls; ++n) {
    if (std::optional<std::string> command = task_steps::TakeRowCommand(context, list, row)) {
      held = std::move(*command);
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
    if (task_steps::Contains(message, JIEMA_TEXT("获取成功"))) {
      const std::string code = TextBetween(message, plan.code.left, plan.code.right);
      list.SetCell(row, kColumnCode, code);
      held = plan.smsField == SmsField::kQuotedValue ? QuotedValueAfter(message, plan.sms.left)
                                                     : TextBetween(message, plan.sms.left, plan.sms.right);
      std::optional<std::string> member;
      if (plan.smsField == SmsField::kOnlyMemberValue) {
        member = OnlyMemberValueAfter(message, plan.sms.left);
      }
      const std::string shown = member ? *member : plan.smsShown != nullptr ? plan.smsShown(held) : held;
      list.SetCell(row, kColumnSms, shown);
      task_steps::CountSuccess(context, plan.status);
      if (context.journal != nullptr) {
        context.journal->MessageArrived(phone, orderId, code, shown);
      }
      break;
    }
  }

  if (!held.empty()) {
    return;  // an SMS or a hand command ended it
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
