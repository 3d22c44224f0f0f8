#include "rental/service_requests.h"

#include "service/form_body.h"
#include "service/number_api_client.h"

namespace jiema {

StatusReply ApiNumberRequests::Send(const NumberRequest& r) {
  switch (r.op) {
    case NumberOp::kGetPhone:
      return TextReply(client_.GetPhone(r.projectId, r.selector, r.realCard, r.phoneGiven, r.phone,
                                        r.nameOrCountryCode, r.price, r.countryId));
    case NumberOp::kGetMessage:
      return TextReply(
          client_.GetMessage(r.projectId, r.phone, r.selector, r.orderId, r.projectName, r.price));
    case NumberOp::kCancelPhone:
      return client_.CancelPhoneWithStatus(r.projectId, r.phone, r.selector);
    case NumberOp::kBlackPhone:
      return client_.BlackPhoneWithStatus(r.projectId, r.phone, r.selector);
  }
  return {};
}

// The field literals carry their own "=" and "&". For platform 7 and keyword abc the pairs are
// "platform_id=" with 7 and "&key=" with abc, so a further field has to bring its own "&".
std::string ApiCatalogueRequests::ProjectList(int platformId, std::string_view keyword) {
  const std::string platform = std::to_string(platformId);
  return Post("/api/project",
              BuildFormBody({{"platform_id=", platform}, {"&key=", keyword}}, FormCharset::kUtf8));
}

std::string ApiCatalogueRequests::CountryList(std::string_view keyword) {
  // The platform is fixed at 3 inside the literal, leaving the keyword as the only variable part.
  return Post("/api/country", BuildFormBody({{"platform_id=3&key=", keyword}}, FormCharset::kUtf8));
}

std::string ApiCatalogueRequests::Post(std::string_view path, const std::string& body) const {
  // Base address and path are joined with nothing between them; both callers pass a path that
  // starts with a slash.
  return PostByObject(http_, apiBaseUrl_ + std::string(path), body, token_());
}

// The hooks have empty bodies rather than being pure, so a derived class may override just one of
// them.
void ObservedNumberRequests::Sending(Kind, std::string_view) {}

void ObservedNumberRequests::Observe(Kind, std::string_view, const std::string&) {}

void ObservedNumberRequests::ObserveReturn(Kind kind, std::string_view phone, const StatusReply& reply) {
  Observe(kind, phone, reply.text);
}

StatusReply ObservedNumberRequests::Send(const NumberRequest& request) {
  Sending(request.op, request.phone);
  StatusReply reply = inner_.Send(request);
  if (request.IsReturn()) {
    ObserveReturn(request.op, request.phone, reply);
  } else {
    Observe(request.op, request.phone, reply.text);
  }
  return reply;
}

}  // namespace jiema
