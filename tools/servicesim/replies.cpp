/*
 * Renders reply bodies as JSON text. Each body is one object that starts with code and message and
 * ends with data. Envelope opens that object and hands back the writer with it still open, so each
 * function adds its data, closes the levels it opened and then the envelope, and only then takes
 * the text. No state is kept between calls; callers pass finished values, with money in cents that
 * is formatted here. The order of the calls is the order of the members in the output, so moving a
 * line changes the reply.
 */
#include "replies.h"

#include "json_writer.h"
#include "text_util.h"

namespace jiema::sim::reply {
namespace {

constexpr std::string_view kFetched = "获取成功";

JsonWriter Envelope(int code, std::string_view message) {
  JsonWriter w;
  w.BeginObject().MemberInt("code", code).Member("message", message);
  return w;
}

}  // namespace

// Used for refusals and for successes that carry no data, for example
// {"code":400,"message":"...","data":null}. The code is the one in the body; the HTTP status is
// set by the caller.
std::string Message(int code, std::string_view messageUtf8) {
  JsonWriter w = Envelope(code, messageUtf8);
  w.Key("data").Null().EndObject();
  return w.Take();
}

std::string Version(std::string_view version) {
  JsonWriter w = Envelope(200, kFetched);
  // The first EndObject closes data, the second the envelope. The other functions end with the
  // same kind of pair.
  w.Key("data").BeginObject().Member("version", version).EndObject().EndObject();
  return w.Take();
}

std::string LoginOk(const std::string& token, const AccountView& account) {
  JsonWriter w = Envelope(200, "登录成功");
  w.Key("data").BeginObject();
  w.Member("token", token).Member("username", account.username).Member("email", account.email);
  // The balance is written as a quoted string, not as a number.
  w.Member("balance", FormatMoney(account.balanceCents));
  w.EndObject().EndObject();
  return w.Take();
}

std::string RegisterOk(const std::string& username, const std::string& email) {
  JsonWriter w = Envelope(200, "注册成功");
  w.Key("data").BeginObject().Member("username", username).Member("email", email).EndObject().EndObject();
  return w.Take();
}

std::string InfoOk(const AccountView& account) {
  JsonWriter w = Envelope(200, kFetched);
  w.Key("data").BeginObject().Member("username", account.username).Member("email", account.email);
  w.Member("balance", FormatMoney(account.balanceCents)).EndObject().EndObject();
  return w.Take();
}

std::string RechargeOk(std::int64_t amountCents, std::int64_t balanceCents) {
  JsonWriter w = Envelope(200, "充值成功");
  w.Key("data").BeginObject().Member("amount", FormatMoney(amountCents));
  w.Member("balance", FormatMoney(balanceCents)).EndObject().EndObject();
  return w.Take();
}

// Here the project id is a quoted string and the price a bare number; the platform 3 list does the
// reverse.
std::string ProjectsPanelOne(const std::vector<const ProjectSeed*>& projects, const Catalog& catalog) {
  JsonWriter w = Envelope(200, kFetched);
  w.Key("data").BeginArray();
  for (const ProjectSeed* p : projects) {
    // The country name is stored with the pool, not the project. Without a matching pool the
    // member stays in the reply as an empty string.
    const PoolSeed* pool = catalog.FindPool(p->platformId, p->countryId);
    w.BeginObject().Member("project_id", p->projectId).Member("name", p->name);
    w.Member("country_id", p->countryId).Member("country_name", pool != nullptr ? pool->countryName : "");
    w.Key("price").Raw(FormatPriceNumber(p->priceCents)).EndObject();
  }
  w.EndArray().EndObject();
  return w.Take();
}

// The project id is written raw, so for this platform it must itself be a valid JSON number.
std::string ProjectsPlatform3(const std::vector<const ProjectSeed*>& projects) {
  JsonWriter w = Envelope(200, kFetched);
  w.Key("data").BeginArray();
  int id = 0;
  for (const ProjectSeed* p : projects) {
    // The id is only the position in this list, starting at 1, so the same project can get another
    // id when the search key changes.
    w.BeginObject().MemberInt("id", ++id).Key("project_id").Raw(p->projectId).Member("name", p->name);
    w.Member("price", FormatMoney(p->priceCents)).EndObject();
  }
  w.EndArray().EndObject();
  return w.Take();
}

std::string Countries(const std::vector<const CountrySeed*>& countries) {
  JsonWriter w = Envelope(200, kFetched);
  w.Key("data").BeginArray();
  int id = 0;
  for (const CountrySeed* c : countries) {
    // As in the platform 3 project list, id is the position among the countries found, not a
    // stable key.
    w.BeginObject().MemberInt("id", ++id).Member("name", c->name).Member("cuy", c->code);
    w.Member("dial", c->dial).EndObject();
  }
  w.EndArray().EndObject();
  return w.Take();
}

// The order id is written as a number without quotes, unlike the phone.
std::string PhonePanelOne(const std::string& phone, const std::string& city, std::int64_t orderId) {
  JsonWriter w = Envelope(200, kFetched);
  w.Key("data").BeginObject().Member("phone", phone).Member("city", city).MemberInt("order_id", orderId);
  w.EndObject().EndObject();
  return w.Take();
}

std::string PhonePlatform3(std::int64_t orderId, const std::string& phone, const std::string& country) {
  JsonWriter w = Envelope(200, kFetched);
  w.Key("data")
      .BeginObject()
      .MemberInt("order_id", orderId)
      .Member("phone", phone)
      .Member("country", country);
  w.EndObject().EndObject();
  return w.Take();
}

std::string SmsPanelOne(const std::string& code, const std::string& text) {
  JsonWriter w = Envelope(200, kFetched);
  w.Key("data").BeginObject().Member("code", code).Member("message", text).EndObject().EndObject();
  return w.Take();
}

// The SMS code takes the place of the envelope's message, and the usual success text moves to msg.
// For code 1234 the body starts {"code":200,"message":"1234","msg":... and data holds only the
// full text as sms.
std::string SmsPlatform3(const std::string& code, const std::string& text) {
  JsonWriter w = Envelope(200, code);
  w.Member("msg", kFetched).Key("data").BeginObject().Member("sms", text).EndObject().EndObject();
  return w.Take();
}

}  // namespace jiema::sim::reply
