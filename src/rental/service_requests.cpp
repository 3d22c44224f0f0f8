#include "rental/service_requests.h"

#include "service/form_body.h"
#include "service/number_api_client.h"

namespace jiema {

std::string ApiNumberRequests::GetPhone(std::string_view projectId, int selector, int realCard,
                                        int phoneGiven, std::string_view phone,
                                        std::string_view nameOrCountryCode, std::string_view price,
                                        std::string_view countryId) {
  return client_.GetPhone(projectId, selector, realCard, phoneGiven, phone, nameOrCountryCode, price,
                          countryId);
}

std::string ApiNumberRequests::GetMessage(std::string_view projectId, std::string_view phone, int selector,
                                          std::string_view orderId, std::string_view projectName,
                                          std::string_view price) {
  return client_.GetMessage(projectId, phone, selector, orderId, projectName, price);
}

std::string ApiNumberRequests::CancelPhone(std::string_view projectId, std::string_view phone, int selector) {
  return client_.CancelPhone(projectId, phone, selector);
}

std::string ApiNumberRequests::BlackPhone(std::string_view projectId, std::string_view phone, int selector) {
  return client_.BlackPhone(projectId, phone, selector);
}

StatusReply ApiNumberRequests::CancelPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                     int selector) {
  return client_.CancelPhoneWithStatus(projectId, phone, selector);
}

StatusReply ApiNumberRequests::BlackPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                    int selector) {
  return client_.BlackPhoneWithStatus(projectId, phone, selector);
}

std::string ApiCatalogueRequests::ProjectList(int platformId, std::string_view keyword) {
  const std::string platform = std::to_string(platformId);
  return Post("/api/project",
              BuildFormBody({{"platform_id=", platform}, {"&key=", keyword}}, FormCharset::kUtf8));
}

std::string ApiCatalogueRequests::CountryList(std::string_view keyword) {
  return Post("/api/country", BuildFormBody({{"platform_id=3&key=", keyword}}, FormCharset::kUtf8));
}

std::string ApiCatalogueRequests::Post(std::string_view path, const std::string& body) const {
  return PostByObject(http_, apiBaseUrl_ + std::string(path), body, token_());
}

void ObservedNumberRequests::Sending(Kind, std::string_view) {}

void ObservedNumberRequests::Observe(Kind, std::string_view, const std::string&) {}

void ObservedNumberRequests::ObserveReturn(Kind kind, std::string_view phone, const StatusReply& reply) {
  Observe(kind, phone, reply.text);
}

std::string ObservedNumberRequests::GetPhone(std::string_view projectId, int selector, int realCard,
                                             int phoneGiven, std::string_view phone,
                                             std::string_view nameOrCountryCode, std::string_view price,
                                             std::string_view countryId) {
  Sending(Kind::kGetPhone, phone);
  std::string reply =
      inner_.GetPhone(projectId, selector, realCard, phoneGiven, phone, nameOrCountryCode, price, countryId);
  Observe(Kind::kGetPhone, phone, reply);
  return reply;
}

std::string ObservedNumberRequests::GetMessage(std::string_view projectId, std::string_view phone,
                                               int selector, std::string_view orderId,
                                               std::string_view projectName, std::string_view price) {
  Sending(Kind::kGetMessage, phone);
  std::string reply = inner_.GetMessage(projectId, phone, selector, orderId, projectName, price);
  Observe(Kind::kGetMessage, phone, reply);
  return reply;
}

std::string ObservedNumberRequests::CancelPhone(std::string_view projectId, std::string_view phone,
                                                int selector) {
  Sending(Kind::kCancelPhone, phone);
  std::string reply = inner_.CancelPhone(projectId, phone, selector);
  ObserveReturn(Kind::kCancelPhone, phone, {reply.empty() ? 0 : 200, reply});
  return reply;
}

std::string ObservedNumberRequests::BlackPhone(std::string_view projectId, std::string_view phone,
                                               int selector) {
  Sending(Kind::kBlackPhone, phone);
  std::string reply = inner_.BlackPhone(projectId, phone, selector);
  ObserveReturn(Kind::kBlackPhone, phone, {reply.empty() ? 0 : 200, reply});
  return reply;
}

StatusReply ObservedNumberRequests::CancelPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                          int selector) {
  Sending(Kind::kCancelPhone, phone);
  StatusReply reply = inner_.CancelPhoneWithStatus(projectId, phone, selector);
  ObserveReturn(Kind::kCancelPhone, phone, reply);
  return reply;
}

StatusReply ObservedNumberRequests::BlackPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                         int selector) {
  Sending(Kind::kBlackPhone, phone);
  StatusReply reply = inner_.BlackPhoneWithStatus(projectId, phone, selector);
  ObserveReturn(Kind::kBlackPhone, phone, reply);
  return reply;
}

}  // namespace jiema
