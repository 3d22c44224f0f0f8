#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rental/rental_ports.h"
#include "service/http_routines.h"

namespace jiema {

class NumberApiClient;

// The number requests through the process-wide NumberApiClient.
class ApiNumberRequests : public NumberRequests {
 public:
  explicit ApiNumberRequests(const NumberApiClient& client) : client_(client) {}

  // Cancel and blacklist requests read the status of the reply (CancelPhoneWithStatus,
  // BlackPhoneWithStatus).
  StatusReply Send(const NumberRequest& request) override;

 private:
  const NumberApiClient& client_;
};

// Passes every number request on to `inner`, showing it to Sending and its reply to Observe: the front ends
// and tests that keep a record of what was sent derive from it.
class ObservedNumberRequests : public NumberRequests {
 public:
  using Kind = NumberOp;

  explicit ObservedNumberRequests(NumberRequests& inner) : inner_(inner) {}

  // Cancel and blacklist requests are observed with their status (ObserveReturn).
  StatusReply Send(const NumberRequest& request) override;

 protected:
  // Called on the requesting thread just before the request goes to `inner` (Sending) and once it
  // has replied (Observe); `phone` is the number as sent. Both do nothing unless overridden.
  virtual void Sending(Kind kind, std::string_view phone);
  virtual void Observe(Kind kind, std::string_view phone, const std::string& reply);
  // A release's or blacklist's reply with its status, so that an error page is not taken for the
  // service's answer; passes the text on to Observe unless overridden.
  virtual void ObserveReturn(Kind kind, std::string_view phone, const StatusReply& reply);

 private:
  NumberRequests& inner_;
};

// The catalogue endpoints: "/api/project" and "/api/country", posted with HttpObjectFetch and the
// session's bearer token (read at each call).
class ApiCatalogueRequests : public CatalogueRequests {
 public:
  ApiCatalogueRequests(std::string apiBaseUrl, std::function<std::string()> token, HttpRoutines http)
      : apiBaseUrl_(std::move(apiBaseUrl)), token_(std::move(token)), http_(std::move(http)) {}

  std::string ProjectList(int platformId, std::string_view keyword) override;
  std::string CountryList(std::string_view keyword) override;

 private:
  std::string Post(std::string_view path, const std::string& body) const;

  std::string apiBaseUrl_;
  std::function<std::string()> token_;
  HttpRoutines http_;
};

}  // namespace jiema
