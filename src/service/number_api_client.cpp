#include "service/number_api_client.h"

#include <iterator>
#include <utility>

#include "service/form_body.h"
#include "text/cp936.h"
#include "text/reply_text.h"

namespace jiema {
namespace {

// The platform_id of each selector.
constexpr int kPlatformIds[] = {2, 8, 9, 3, 10};

// The "virtual" value of a rent request: platform 2 always sends "0"; platforms 9 and 10 send "0"
// only for a real card; platform 8 never sends a value.
std::string_view VirtualValue(int selector, int realCard) {
  switch (selector) {
    case 0:
      return "0";
    case 2:
    case 4:
      return realCard == 1 ? "0" : "";
    default:
      return "";
  }
}

// Replies are searched as code-page-936 bytes, so the word is converted to match. The local static
// does this once, on first use, and its initialisation is thread-safe.
const std::string& SuccessWord() {
  static const std::string word = Utf8ToCp936("获取成功");
  return word;
}

// The last piece of a successful rent result.
const std::string& DoneWord() {
  static const std::string word = Utf8ToCp936("成功");
  return word;
}

}  // namespace

std::optional<int> PlatformId(int selector) {
  if (selector < 0 || selector >= static_cast<int>(std::size(kPlatformIds))) {
    return std::nullopt;
  }
  return kPlatformIds[selector];
}

int SelectorOfPlatform(int platformId) {
  for (int selector = 0; selector < static_cast<int>(std::size(kPlatformIds)); ++selector) {
    if (kPlatformIds[selector] == platformId) {
      return selector;
    }
  }
  return -1;
}

NumberApiClient::NumberApiClient(std::string apiBaseUrl, std::function<std::string()> token,
                                 HttpRoutines http)
    : apiBaseUrl_(std::move(apiBaseUrl)), token_(std::move(token)), http_(std::move(http)) {}

std::string NumberApiClient::PostWithFetch(std::string_view path, const std::string& body) const {
  return PostByFetch(http_, apiBaseUrl_ + std::string(path), body, token_());
}

std::string NumberApiClient::GetPhone(std::string_view projectId, int selector, int realCard, int phoneGiven,
                                      std::string_view phone, std::string_view argument6,
                                      std::string_view projectPrice, std::string_view countryId) const {
  const auto platform = PlatformId(selector);
  if (!platform) {
    return {};
  }
  const std::string platformText = std::to_string(*platform);
  constexpr auto kUtf8 = FormCharset::kUtf8;
  const std::string body =
      selector == kCountrySelector
          ? BuildFormBody({{"platform_id=3&project_id=", projectId}, {"&cny=", argument6}}, kUtf8)
          : BuildFormBody({{"platform_id=", platformText},
                           {"&project_id=", projectId},
                           {"&virtual=", VirtualValue(selector, realCard)},
                           {"&phone=", phoneGiven == 1 ? phone : std::string_view()},
                           {"&project_name=", argument6},
                           {"&project_price=", projectPrice},
                           {"&cny=", countryId}},
                          kUtf8);
  // The service may rent and charge a number however late it answers: its reply is waited for until the
  // request's deadline, while the row says it waits.
  const std::string reply = PostByObject(http_, apiBaseUrl_ + "/api/get/phone", body, token_(), false, true);
  if (reply.find(SuccessWord()) == std::string::npos) {
    return reply;
  }
  const std::string foundPhone = TextBetween(reply, "phone\":\"", "\"");
  if (selector == kCountrySelector) {
    // This platform's reply has more members after order_id, so the id ends at the next comma.
    return foundPhone + "|" + TextBetween(reply, "order_id\":", ",") + "|" + DoneWord();
  }
  // The other platforms' order_id is the last member of their object.
  return foundPhone + "|" + TextBetween(reply, "order_id\":", "}") + "|" +
         TextBetween(reply, "city\":\"", "\"") + "|" + DoneWord();
}

std::string NumberApiClient::GetMessage(std::string_view projectId, std::string_view phone, int selector,
                                        std::string_view orderId, std::string_view projectName,
                                        std::string_view projectPrice) const {
  const auto platform = PlatformId(selector);
  if (!platform) {
    return {};
  }
  const std::string platformText = std::to_string(*platform);
  constexpr auto kUtf8 = FormCharset::kUtf8;
  const std::string body =
      selector == kCountrySelector
          ? BuildFormBody(
                {{"platform_id=3&project_id=", projectId}, {"&phone=", phone}, {"&order_id=", orderId}},
                kUtf8)
          : BuildFormBody({{"platform_id=", platformText},
                           {"&project_id=", projectId},
                           {"&phone=", phone},
                           {"&order_id=", orderId},
                           {"&project_name=", projectName},
                           {"&project_price=", projectPrice}},
                          kUtf8);
  // A poll only reads: sent again once when the connection it went out on closes unanswered.
  return PostByObject(http_, apiBaseUrl_ + "/api/get/message", body, token_(), true);
}

std::optional<std::string> NumberApiClient::ReleaseBody(std::string_view projectId, std::string_view phone,
                                                        int selector) const {
  const auto platform = PlatformId(selector);
  if (!platform) {
    return std::nullopt;
  }
  const std::string platformText = std::to_string(*platform);
  return BuildFormBody({{"platform_id=", platformText}, {"&project_id=", projectId}, {"&phone=", phone}},
                       FormCharset::kCp936);
}

std::string NumberApiClient::ReleaseOrBlacklist(std::string_view path, std::string_view projectId,
                                                std::string_view phone, int selector) const {
  const std::optional<std::string> body = ReleaseBody(projectId, phone, selector);
  return body ? PostWithFetch(path, *body) : std::string();
}

std::string NumberApiClient::CancelPhone(std::string_view projectId, std::string_view phone,
                                         int selector) const {
  // A release of a number already released changes nothing, so it may go out once more.
  const std::optional<std::string> body = ReleaseBody(projectId, phone, selector);
  return body ? PostByFetch(http_, apiBaseUrl_ + "/api/cancel/phone", *body, token_(), true) : std::string();
}

StatusReply NumberApiClient::CancelPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                   int selector) const {
  const std::optional<std::string> body = ReleaseBody(projectId, phone, selector);
  if (!body) {
    return {};
  }
  return PostByFetchWithStatus(http_, apiBaseUrl_ + "/api/cancel/phone", *body, token_(), true);
}

std::string NumberApiClient::BlackPhone(std::string_view projectId, std::string_view phone,
                                        int selector) const {
  return ReleaseOrBlacklist("/api/black/phone", projectId, phone, selector);
}

StatusReply NumberApiClient::BlackPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                  int selector) const {
  const std::optional<std::string> body = ReleaseBody(projectId, phone, selector);
  if (!body) {
    return {};
  }
  return PostByFetchWithStatus(http_, apiBaseUrl_ + "/api/black/phone", *body, token_());
}

}  // namespace jiema
