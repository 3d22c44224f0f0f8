#pragma once

#include <string>
#include <string_view>

#include "rental/rental_ports.h"

namespace jiema {

// The number requests of a workflow that runs on the window thread itself (the specified-number run):
// each request goes to `inner` on a helper thread while the window keeps handling its events
// (RunWhilePumping). On the workers, which have no UI event pump, the requests go straight to `inner`.
class PumpingNumberRequests final : public NumberRequests {
 public:
  explicit PumpingNumberRequests(NumberRequests& inner) : inner_(inner) {}

  std::string GetPhone(std::string_view projectId, int selector, int realCard, int phoneGiven,
                       std::string_view phone, std::string_view nameOrCountryCode, std::string_view price,
                       std::string_view countryId) override;
  std::string GetMessage(std::string_view projectId, std::string_view phone, int selector,
                         std::string_view orderId, std::string_view projectName,
                         std::string_view price) override;
  std::string CancelPhone(std::string_view projectId, std::string_view phone, int selector) override;
  std::string BlackPhone(std::string_view projectId, std::string_view phone, int selector) override;
  // Passed on as it is, so the retry of releases sees the inner requests' HTTP status.
  StatusReply CancelPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                    int selector) override;
  StatusReply BlackPhoneWithStatus(std::string_view projectId, std::string_view phone, int selector) override;

 private:
  NumberRequests& inner_;
};

}  // namespace jiema
