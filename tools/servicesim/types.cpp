/*
 * Converts SMS schedules between text and struct, and gives order states their names.
 * FormatSmsSchedule writes the same forms that ParseSmsSchedule reads.
 */
#include "types.h"

#include "text_util.h"

namespace jiema::sim {

// `out` is written only on success. Spaces around the whole text are dropped, but "2000 - 9000"
// fails because ParseInt accepts none inside.
bool ParseSmsSchedule(const std::string& text, SmsSchedule& out) {
  const std::string t = Trim(text);
  if (t == "never") {
    out = SmsSchedule{SmsSchedule::Kind::kNever, 0, 0};
    return true;
  }
  if (t == "command") {
    out = SmsSchedule{SmsSchedule::Kind::kOnCommand, 0, 0};
    return true;
  }
  std::int64_t a = 0, b = 0;
  const std::size_t dash = t.find('-');
  if (dash == std::string::npos) {
    // The cap is 24 hours in milliseconds, which fits the int fields.
    if (!ParseInt(t, a) || a < 0 || a > 86'400'000)
      return false;
    out = SmsSchedule{SmsSchedule::Kind::kFixed, static_cast<int>(a), static_cast<int>(a)};
    return true;
  }
  // "-5" fails here, as the piece before its dash is empty; "9000-2000" fails because the bounds
  // are reversed.
  if (!ParseInt(t.substr(0, dash), a) || !ParseInt(t.substr(dash + 1), b) || a < 0 || b < a ||
      b > 86'400'000) {
    return false;
  }
  out = SmsSchedule{SmsSchedule::Kind::kRandomRange, static_cast<int>(a), static_cast<int>(b)};
  return true;
}

std::string FormatSmsSchedule(const SmsSchedule& s) {
  switch (s.kind) {
    case SmsSchedule::Kind::kFixed:
      return std::to_string(s.minMs);
    case SmsSchedule::Kind::kRandomRange:
      return std::to_string(s.minMs) + "-" + std::to_string(s.maxMs);
    case SmsSchedule::Kind::kNever:
      return "never";
    case SmsSchedule::Kind::kOnCommand:
      break;
  }
  return "command";
}

const char* OrderStateName(OrderState state) {
  switch (state) {
    case OrderState::kRented:
      return "rented";
    case OrderState::kDelivered:
      return "delivered";
    case OrderState::kReleased:
      return "released";
    case OrderState::kBlacklisted:
      return "blacklisted";
    case OrderState::kExpired:
      break;
  }
  return "expired";
}

}  // namespace jiema::sim
