#include "app/account_service.h"

#include <utility>

#include "app/local_text.h"
#include "service/form_body.h"

namespace jiema {

AccountService::AccountService(const Settings& settings, Session& session, HttpRoutines http)
    : settings_(settings), session_(session), http_(std::move(http)) {}

std::string AccountService::FailureNote(HttpFailure failure, int status, std::string_view url) {
  if (const std::string text = HttpFailureText(failure, HostOfUrl(url)); !text.empty()) {
    return text;
  }
  if (status >= 500 && status <= 599) {
    return Local("服务暂时无法应答（") + HostOfUrl(url) + Local("，HTTP ") + std::to_string(status) +
           Local("）");
  }
  return {};
}

std::string AccountService::Login(std::string_view account, std::string_view password,
                                  std::string* note) const {
  const std::string url = settings_.ApiBaseUrl + "/api/auth/login";
  const std::string body =
      BuildFormBody({{"username=", account}, {"&password=", password}}, FormCharset::kUtf8);
  std::string returnedHeaders;
  HttpFailure failure = HttpFailure::kNone;
  HttpObjectFetchArgs args;
  args.url = url;
  args.method = kHttpPost;
  args.body = body;
  args.returnedHeaders = &returnedHeaders;
  args.timeoutSeconds = 3;
  args.failure = &failure;
  std::string reply = ReplyText(http_.objectFetch(args));
  if (note != nullptr) {
    *note = FailureNote(failure, HeaderBlockStatus(returnedHeaders), url);
  }
  return reply;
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

std::string AccountService::VersionCheck(std::string* note) const {
  std::string returnedHeaders;
  HttpFailure failure = HttpFailure::kNone;
  HttpFetchArgs args;
  args.url = settings_.VersionCheckUrl;
  args.method = kHttpGet;
  args.returnedHeaders = &returnedHeaders;
  args.failure = &failure;
  args.mayResend = true;
  args.timeoutSeconds = kVersionCheckTimeoutSeconds;
  std::string reply = ReplyText(http_.fetch(args));
  if (note != nullptr) {
    *note = FailureNote(failure, HeaderBlockStatus(returnedHeaders), settings_.VersionCheckUrl);
  }
  return reply;
}

}  // namespace jiema
