/*
 * Answers the control requests that steer the simulated service and turns its records into JSON.
 * HandleControl picks by method: POST goes to a table of sub-paths that change the state,
 * settings, fault rules or log behind the Backend pointers, while GET reads them. Parameters of a
 * POST come from its body and those of a GET from the query string. Nothing is kept here between
 * calls, and the Backend pointers are used without a null check, so the caller must fill in all
 * four.
 */
#include "control.h"

#include "json_writer.h"
#include "text_util.h"

namespace jiema::sim {
namespace {

Reply Ok() {
  return {200, "{\"ok\":true}"};
}

// Goes through the writer, unlike the fixed text in Ok, because the reason can contain text from
// the request, such as a rejected fault rule.
Reply Fail(int status, const std::string& why) {
  JsonWriter w;
  w.BeginObject().Key("ok").Bool(false).Member("error", why).EndObject();
  return {status, w.Take()};
}

// Two lower-case digits per byte. The loop variable is unsigned so that bytes from 0x80 up cannot
// become negative indexes: 0xE4 gives digits 14 and 4, "e4".
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Collects the whole list before installing it, so one bad line leaves the rules in force
// untouched. Blank lines are skipped, which is why an empty body installs an empty list and clears
// the rules.
Reply SetFaults(const Backend& b, const std::string& body) {
  std::vector<FaultRule> rules;
  for (const std::string& line : Split(body, '\n')) {
    const std::string text = Trim(line);
    if (text.empty())
      continue;
    FaultRule rule;
    if (!ParseFaultRule(text, rule))
      return Fail(400, "bad fault rule: " + text);
    rules.push_back(rule);
  }
  b.faults->SetRules(std::move(rules));
  return Ok();
}

Reply Post(const Backend& b, const std::string& sub, const std::string& body) {
  const Form form(body);
  std::int64_t n = 0;
  if (sub == "/log/clear") {
    b.log->Clear();
    return Ok();
  }
  if (sub == "/faults")
    return SetFaults(b, body);
  if (sub == "/deliver") {
    // The phone number is consulted only when order_id does not parse as a number; an order_id
    // that parses but matches no live order is a 404 even if a phone is given.
    const bool ok = ParseInt(form.Get("order_id"), n) ? b.state->DeliverNow(n)
                                                      : b.state->DeliverNowByPhone(form.Get("phone"));
    return ok ? Ok() : Fail(404, "no live order");
  }
  if (sub == "/sms") {
    SmsSchedule s;
    if (!ParseSmsSchedule(form.Get("schedule"), s))
      return Fail(400, "bad schedule");
    // Tests for presence, not for a valid number: a malformed order_id must end in the 404 below
    // and not silently change the default schedule for new orders.
    if (!form.Has("order_id")) {
      b.state->SetDefaultSchedule(s);
      return Ok();
    }
    return ParseInt(form.Get("order_id"), n) && b.state->SetOrderSchedule(n, s) ? Ok()
                                                                                : Fail(404, "no live order");
  }
  if (sub == "/expire") {
    return ParseInt(form.Get("order_id"), n) && b.state->ExpireNow(n) ? Ok() : Fail(404, "no live order");
  }
  if (sub == "/version") {
    b.settings->SetVersion(form.Get("version"));
    return Ok();
  }
  if (sub == "/stock") {
    if (!ParseInt(form.Get("platform_id"), n))
      return Fail(400, "bad platform_id");
    // Only the exact text "0" switches the stock off; any other value switches it on.
    b.state->SetStockEnabled(static_cast<int>(n), form.Get("enabled") != "0");
    return Ok();
  }
  if (sub == "/nostock") {
    b.settings->SetNoStockMessage(form.Get("message"));
    return Ok();
  }
  return Fail(404, "unknown control path");
}

}  // namespace

// Counts the open orders while writing them, so "open" follows the array and always agrees with
// the records listed in it. Amounts are held in cents and written as formatted text.
std::string LedgerJson(const std::vector<OrderRecord>& orders) {
  JsonWriter w;
  int open = 0;
  w.BeginObject().Key("orders").BeginArray();
  for (const OrderRecord& o : orders) {
    if (o.state == OrderState::kRented)
      ++open;
    w.BeginObject().MemberInt("order_id", o.orderId).Member("username", o.username);
    w.MemberInt("platform_id", o.platformId).Member("project_id", o.projectId).Member("country", o.country);
    w.Member("phone", o.phone).Member("price", FormatMoney(o.priceCents));
    w.Member("charged", FormatMoney(o.chargedCents)).Member("state", OrderStateName(o.state));
    w.Member("sms_code", o.smsCode).MemberInt("polls", o.polls).MemberInt("rented_ms", o.rentedMs);
    w.MemberInt("ended_ms", o.endedMs).EndObject();
  }
  w.EndArray().MemberInt("open", open).EndObject();
  return w.Take();
}

std::string RequestLogJson(const std::vector<LoggedRequest>& entries) {
  JsonWriter w;
  w.BeginObject().Key("requests").BeginArray();
  for (const LoggedRequest& e : entries) {
    w.BeginObject().Key("seq").Int(static_cast<std::int64_t>(e.seq)).MemberInt("time_ms", e.timeMs);
    w.Member("method", e.method).Member("target", e.target).Key("https").Bool(e.https);
    w.Member("fault", e.fault).MemberInt("status", e.status).Key("headers").BeginArray();
    // Headers are written as an array of [name, value] pairs, not as an object, so their order and
    // any repeated names survive.
    for (const auto& [name, value] : e.headers)
      w.BeginArray().String(name).String(value).EndArray();
    // The body may hold bytes that are not valid text in JSON, so it travels as hex.
    w.EndArray().Member("body_hex", Hex(e.body)).EndObject();
  }
  w.EndArray().EndObject();
  return w.Take();
}

Reply HandleControl(const Backend& b, const std::string& method, const std::string& subPath,
                    const std::string& query, const std::string& body) {
  if (method == "POST")
    return Post(b, subPath, body);
  if (method != "GET")
    return Fail(405, "method not allowed");
  const Form params(query);
  if (subPath == "/ledger")
    return {200, LedgerJson(b.state->Ledger())};
  if (subPath == "/log") {
    std::int64_t after = 0;
    ParseInt(params.Get("after"), after);
    // A negative number is raised to 0 before the cast; converted directly, -1 would become the
    // largest unsigned value.
    return {200, RequestLogJson(b.log->Snapshot(static_cast<std::uint64_t>(after < 0 ? 0 : after)))};
  }
  if (subPath == "/balance") {
    const std::string balance = b.state->BalanceOf(params.Get("user"));
    // An empty balance string is how the state reports a user it does not know.
    if (balance.empty())
      return Fail(404, "unknown user");
    JsonWriter w;
    w.BeginObject().Member("balance", balance).EndObject();
    return {200, w.Take()};
  }
  return Fail(404, "unknown control path");
}

}  // namespace jiema::sim
