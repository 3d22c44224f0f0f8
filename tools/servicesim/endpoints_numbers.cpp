// Catalogue and number endpoints of the service API.
#include <algorithm>
#include <cctype>

#include "endpoints.h"
#include "replies.h"
#include "text_util.h"

namespace jiema::sim {
namespace {

// Returns false when the id does not parse or is not one of the five listed. The output may
// already hold the refused number by then, so callers use it only after true.
bool ReadPlatform(const Form& form, int& platform) {
  std::int64_t v = 0;
  if (!ParseInt(form.Get("platform_id"), v))
    return false;
  platform = static_cast<int>(v);
  return platform == 2 || platform == 3 || platform == 8 || platform == 9 || platform == 10;
}

// Lowers copies of both texts byte by byte, so the arguments stay unchanged. An empty part is
// found in any text. In the C locale only A-Z change, which leaves the bytes of UTF-8 Chinese text
// as they are.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can give for bytes from 0x80 up.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
  };
  return lower(text).find(lower(part)) != std::string::npos;
}

const char* kNoPlatform = "平台不存在";

}  // namespace

Reply HandleProject(ServiceState& state, const std::string& body) {
  const Form form(body);  // UTF-8 values
  int platform = 0;
  if (!ReadPlatform(form, platform))
    return {200, reply::Message(400, kNoPlatform)};
  const std::string key = form.Get("key");
  // Holds pointers to catalogue entries, not copies, so the catalogue must outlive the building of
  // the reply.
  std::vector<const ProjectSeed*> found;
  for (const ProjectSeed& p : state.catalog().projects) {
    // The key may be any part of the name but must equal the whole id: "12" finds id "12", and id
    // "123" only if its name contains "12". An empty key lists the whole platform.
    if (p.platformId == platform && (key.empty() || ContainsNoCase(p.name, key) || p.projectId == key)) {
      found.push_back(&p);
    }
  }
  if (platform == 3)
    return {200, reply::ProjectsPlatform3(found)};
  return {200, reply::ProjectsPanelOne(found, state.catalog())};
}

Reply HandleCountry(ServiceState& state, const std::string& body) {
  const Form form(body);  // UTF-8 values
  // The id may be left out here, but if sent it must be exactly the text "3".
  if (form.Has("platform_id") && form.Get("platform_id") != "3")
    return {200, reply::Message(400, kNoPlatform)};
  const std::string key = form.Get("key");
  std::vector<const CountrySeed*> found;
  for (const CountrySeed& c : state.catalog().countries) {
    // Name and code both match on a part, so "us" finds the code "US" and also the name "Russia".
    if (key.empty() || ContainsNoCase(c.name, key) || ContainsNoCase(c.code, key))
      found.push_back(&c);
  }
  return {200, reply::Countries(found)};
}

// Only the platform is checked here. Project, country and phone go to state.Rent as received, and
// its result picks the reply.
Reply HandleGetPhone(ServiceState& state, const RuntimeSettings& settings, const std::string& user,
                     const std::string& body) {
  const Form form(body);  // UTF-8 values
  RentRequest request;
  request.username = user;
  if (!ReadPlatform(form, request.platformId))
    return {200, reply::Message(400, kNoPlatform)};
  request.projectId = form.Get("project_id");
  request.country = form.Get("cny");
  request.phone = form.Get("phone");
  RentOutcome out;
  switch (state.Rent(request, out)) {
    case RentResult::kOk:
      // Platform 3 has its own reply shape, with the country where the others carry the city.
      if (request.platformId == 3)
        return {200, reply::PhonePlatform3(out.order.orderId, out.order.phone, out.order.country)};
      return {200, reply::PhonePanelOne(out.order.phone, out.city, out.order.orderId)};
    case RentResult::kUnknownPlatform:
      return {200, reply::Message(400, kNoPlatform)};
    case RentResult::kUnknownProject:
      return {200, reply::Message(400, "项目不存在")};
    case RentResult::kNoStock:
      // The text is read at reply time, so a change through SetNoStockMessage applies from the
      // next such reply on.
      return {200, reply::Message(400, settings.NoStockMessage())};
    case RentResult::kLowBalance:
      return {200, reply::Message(400, "余额不足，请充值")};
    case RentResult::kPhoneUnavailable:
      return {200, reply::Message(400, "该号码不可用")};
    case RentResult::kPhoneBusy:
      break;
  }
  return {200, reply::Message(400, "该号码正在使用中")};
}

Reply HandleGetMessage(ServiceState& state, const std::string& user, const std::string& body) {
  const Form form(body);  // UTF-8 values
  std::int64_t orderId = 0;
  PollOutcome out;
  // The starting value covers an order id that does not parse: Poll is skipped and the answer is
  // the same as for an unknown order.
  PollResult result = PollResult::kUnknownOrder;
  if (ParseInt(form.Get("order_id"), orderId))
    result = state.Poll(user, orderId, form.Get("phone"), out);
  switch (result) {
    case PollResult::kDelivered:
      // The platform is taken from the stored order, since this handler reads none from the form.
      if (out.order.platformId == 3)
        return {200, reply::SmsPlatform3(out.order.smsCode, out.smsText)};
      return {200, reply::SmsPanelOne(out.order.smsCode, out.smsText)};
    case PollResult::kWaiting:
      // Waiting has its own body code, 201, which sets it apart from the 400 of an order that is
      // released, expired or unknown.
      return {200, reply::Message(201, "等待短信中")};
    case PollResult::kReleased:
      return {200, reply::Message(400, "订单已释放")};
    case PollResult::kExpired:
      return {200, reply::Message(400, "订单已超时")};
    case PollResult::kUnknownOrder:
      break;
  }
  return {200, reply::Message(400, "订单不存在")};
}

// Serves both cancel and blacklist. The order is found by account, platform and phone; no order id
// is read. The flag goes to state.Release and otherwise changes only the success text.
Reply HandleRelease(ServiceState& state, const std::string& user, const std::string& body, bool blacklist) {
  const Form form(body);  // CP936 values (the phone and ids are ASCII)
  int platform = 0;
  if (!ReadPlatform(form, platform))
    return {200, reply::Message(400, kNoPlatform)};
  switch (state.Release(user, platform, Cp936ToUtf8(form.Get("phone")), blacklist)) {
    case ReleaseResult::kOk:
      return {200, reply::Message(200, blacklist ? "拉黑成功" : "释放成功")};
    case ReleaseResult::kAlreadyDelivered:
      return {200, reply::Message(400, "订单已完成，无需释放")};
    case ReleaseResult::kNoOrder:
      break;
  }
  return {200, reply::Message(400, "订单不存在")};
}

}  // namespace jiema::sim
