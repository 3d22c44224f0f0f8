#include "rental/pumping_requests.h"

#include "concurrency/ui_event_pump.h"

namespace jiema {
namespace {

template <typename Request>
std::string Pumping(const Request& request) {
  std::string reply;
  RunWhilePumping([&] { reply = request(); });
  return reply;
}

}  // namespace

std::string PumpingNumberRequests::GetPhone(std::string_view projectId, int selector, int realCard,
                                            int phoneGiven, std::string_view phone,
                                            std::string_view nameOrCountryCode, std::string_view price,
                                            std::string_view countryId) {
  return Pumping([&] {
    return inner_.GetPhone(projectId, selector, realCard, phoneGiven, phone, nameOrCountryCode, price,
                           countryId);
  });
}

std::string PumpingNumberRequests::GetMessage(std::string_view projectId, std::string_view phone,
                                              int selector, std::string_view orderId,
                                              std::string_view projectName, std::string_view price) {
  return Pumping([&] { return inner_.GetMessage(projectId, phone, selector, orderId, projectName, price); });
}

std::string PumpingNumberRequests::CancelPhone(std::string_view projectId, std::string_view phone,
                                               int selector) {
  return Pumping([&] { return inner_.CancelPhone(projectId, phone, selector); });
}

StatusReply PumpingNumberRequests::CancelPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                         int selector) {
  StatusReply reply;
  RunWhilePumping([&] { reply = inner_.CancelPhoneWithStatus(projectId, phone, selector); });
  return reply;
}

std::string PumpingNumberRequests::BlackPhone(std::string_view projectId, std::string_view phone,
                                              int selector) {
  return Pumping([&] { return inner_.BlackPhone(projectId, phone, selector); });
}

StatusReply PumpingNumberRequests::BlackPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                        int selector) {
  StatusReply reply;
  RunWhilePumping([&] { reply = inner_.BlackPhoneWithStatus(projectId, phone, selector); });
  return reply;
}

}  // namespace jiema
