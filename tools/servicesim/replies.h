// The reply texts of the service API. The client reads them by searching for marker texts, so each
// builder fixes which members exist, their order and whether a value is quoted; the comments give the
// markers that depend on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data_file.h"
#include "state.h"

namespace jiema::sim::reply {

// {"code":C,"message":M,"data":null}: a refusal or a plain acknowledgement.
std::string Message(int code, std::string_view messageUtf8);
std::string Version(std::string_view version);
// token, email and balance quoted: read between `token":"`, `email":"`, `balance":"` and `"`.
std::string LoginOk(const std::string& token, const AccountView& account);
std::string RegisterOk(const std::string& username, const std::string& email);
std::string InfoOk(const AccountView& account);
std::string RechargeOk(std::int64_t amountCents, std::int64_t balanceCents);
// Platforms 2, 8, 9, 10: flat objects {"project_id":"..","name":"..","country_id":"..","country_name":"..",
// "price":1.5}: project_id quoted and followed by another member, name before country_name, country_id
// followed by another quoted member, price unquoted and last.
std::string ProjectsPanelOne(const std::vector<const ProjectSeed*>& projects, const Catalog& catalog);
// Platform 3: {"id":N,"project_id":7,"name":"..","price":"0.80"}: objects begin with {"id, project_id is
// unquoted and followed by `,"`, price quoted.
std::string ProjectsPlatform3(const std::vector<const ProjectSeed*>& projects);
// {"id":N,"name":"美国","cuy":"US","dial":"1"}: name followed by `",`, the code in cuy.
std::string Countries(const std::vector<const CountrySeed*>& countries);
// Panel one: digits-only phone, city, and order_id unquoted as the last member before "}".
std::string PhonePanelOne(const std::string& phone, const std::string& city, std::int64_t orderId);
// Platform 3: order_id unquoted and followed by ",", phone with a leading "+".
std::string PhonePlatform3(std::int64_t orderId, const std::string& phone, const std::string& country);
// Panel one: "获取成功" in the envelope (whose code is unquoted, so `code":"` and `","message":"` first
// match inside data), then data {"code":"123456","message":"SMS text"}.
std::string SmsPanelOne(const std::string& code, const std::string& text);
// Platform 3: the first `message":"` holds the code, "获取成功" stands in msg, and the SMS text is the
// one member of data, so that `data":{"` ... `}` holds it.
std::string SmsPlatform3(const std::string& code, const std::string& text);

}  // namespace jiema::sim::reply
