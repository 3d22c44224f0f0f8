/*
 * Turns each account action into one HTTP request to an address built from the settings and hands
 * the reply text back unjudged. Requests that need a signed-in user read the token from the shared
 * session when the call is made, so a new login takes effect without rebuilding the service.
 * Settings and session are held by reference and must outlive this object.
 */
#include "app/account_service.h"

#include <utility>

#include "service/form_body.h"

namespace jiema {

AccountService::AccountService(const Settings& settings, Session& session, HttpRoutines http)
    : settings_(settings), session_(session), http_(std::move(http)) {}

std::string AccountService::Login(std::string_view account, std::string_view password) const {
  const std::string url = settings_.ApiBaseUrl + "/api/auth/login";
  // The separators are part of the field names: the first has no "&", each later one does, so
  // reordering the fields means moving the "&" too.
  const std::string body =
      BuildFormBody({{"username=", account}, {"&password=", password}}, FormCharset::kUtf8);
  std::string returnedHeaders;  // asked for, as the login always did; nothing reads it
  HttpObjectFetchArgs args;
  args.url = url;
  args.method = kHttpPost;
  args.body = body;
  args.returnedHeaders = &returnedHeaders;
  args.timeoutSeconds = 3;
  return ReplyText(http_.objectFetch(args));
}

std::string AccountService::Register(std::string_view user, std::string_view password) const {
  const std::string body =
      BuildFormBody({{"username=", user}, {"&password=", password}, {"&email=", user}}, FormCharset::kCp936);
  return FetchReplyText(http_, settings_.ApiBaseUrl + "/api/auth/register", kHttpPost, body, {});
}

std::string AccountService::UserInfo() const {
  // UserInfo and Recharge may run on a worker; token() returns a locked copy, so the header does
  // not change if the window thread stores a new login meanwhile.
  return FetchReplyText(http_, settings_.ApiBaseUrl + "/api/users/info", kHttpGet, {},
                        BearerHeader(session_.token()));
}

std::string AccountService::Recharge(std::string_view cardKey) const {
  const std::string body = BuildFormBody({{"key=", cardKey}}, FormCharset::kCp936);
  return FetchReplyText(http_, settings_.ApiBaseUrl + "/api/recharge", kHttpPost, body,
                        BearerHeader(session_.token()));
}

std::string AccountService::VersionCheck() const {
  return FetchReplyText(http_, settings_.VersionCheckUrl, kHttpGet, {}, {});
}

}  // namespace jiema
