#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "service/http_routines.h"

namespace jiema {

// The platform_id sent for a platform selector (0..4 -> 2, 8, 9, 3, 10); nullopt for any other
// selector.
std::optional<int> PlatformId(int selector);

// The selector whose requests carry `platformId`; -1 for a platform_id no selector sends.
int SelectorOfPlatform(int platformId);

// The selector of the platform that rents by country code: its requests carry neither the project's name
// nor its price, and its replies have a form of their own.
inline constexpr int kCountrySelector = 3;

// The client of the number endpoints: rent a number, ask for its SMS, release it, blacklist it.
//
// The object keeps nothing between calls: each operation builds one form body, posts it with its own
// request and returns a text (code page 936). The bearer token is read from the session at the time
// of each call, so one instance serves the window thread and any number of workers at once.
// No operation shows a message or throws; a failed request gives the empty text.
class NumberApiClient {
 public:
  // `apiBaseUrl` is the ApiBaseUrl setting; `token` returns Session.token.
  NumberApiClient(std::string apiBaseUrl, std::function<std::string()> token, HttpRoutines http);

  // Rents a number. On success returns "phone|order id|city|成功" (selectors 0, 1, 2, 4) or
  // "phone|order id|成功" (selector 3); otherwise the reply text unchanged. `argument6` is the project
  // name for selectors 0, 1, 2, 4 and the country code for selector 3.
  std::string GetPhone(std::string_view projectId, int selector, int realCard, int phoneGiven,
                       std::string_view phone = {}, std::string_view argument6 = {},
                       std::string_view projectPrice = {}, std::string_view countryId = {}) const;

  // Asks for the SMS of a rented number; returns the reply text.
  std::string GetMessage(std::string_view projectId, std::string_view phone, int selector,
                         std::string_view orderId = {}, std::string_view projectName = {},
                         std::string_view projectPrice = {}) const;

  // Releases a rented number; returns the reply text.
  std::string CancelPhone(std::string_view projectId, std::string_view phone, int selector) const;

  // CancelPhone with the status of the reply, so that a caller can tell a release the service never
  // answered from one it refused. A selector outside the table gives status 0 and the empty text.
  StatusReply CancelPhoneWithStatus(std::string_view projectId, std::string_view phone, int selector) const;

  // Blacklists a number; returns the reply text.
  std::string BlackPhone(std::string_view projectId, std::string_view phone, int selector) const;

  // BlackPhone with the status of the reply, as CancelPhoneWithStatus.
  StatusReply BlackPhoneWithStatus(std::string_view projectId, std::string_view phone, int selector) const;

 private:
  std::string PostWithFetch(std::string_view path, const std::string& body) const;
  std::string ReleaseOrBlacklist(std::string_view path, std::string_view projectId, std::string_view phone,
                                 int selector) const;
  std::optional<std::string> ReleaseBody(std::string_view projectId, std::string_view phone,
                                         int selector) const;

  std::string apiBaseUrl_;
  std::function<std::string()> token_;
  HttpRoutines http_;
};

}  // namespace jiema
