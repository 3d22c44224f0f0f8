#pragma once

#include <string>
#include <string_view>

#include "app/session.h"
#include "app/settings.h"
#include "net/http_failure.h"
#include "service/http_routines.h"

namespace jiema {

// The account endpoints of the service. Each call sends one request and returns the reply text
// (bytes up to the first NUL, unescaped); the empty text when the request failed. The windows'
// logic decides what the reply means.
class AccountService {
 public:
  AccountService(const Settings& settings, Session& session, HttpRoutines http);

  // POST /api/auth/login through HttpObjectFetch, 3-second time-out. `note` (optional) receives
  // FailureNote's text for this request.
  std::string Login(std::string_view account, std::string_view password, std::string* note = nullptr) const;

  // POST /api/auth/register through HttpFetch; the user name is also sent as the e-mail.
  std::string Register(std::string_view user, std::string_view password) const;

  // GET /api/users/info through HttpFetch with the bearer token.
  std::string UserInfo() const;

  // POST /api/recharge through HttpFetch with the bearer token.
  std::string Recharge(std::string_view cardKey) const;

  // GET of the VersionCheckUrl setting through HttpFetch with a time-out of
  // kVersionCheckTimeoutSeconds (the whole exchange at most four times it). `note` as for Login.
  std::string VersionCheck(std::string* note = nullptr) const;

  // What the user is told when a request got no usable answer for a reason the user can act on:
  // the server's certificate or TLS versions (with the host), or the service answering 5xx. Empty
  // otherwise (an answer came, or the failure is one the callers' own texts cover).
  static std::string FailureNote(HttpFailure failure, int status, std::string_view url);

  static constexpr int kVersionCheckTimeoutSeconds = 5;

  const Settings& settings() const { return settings_; }
  Session& session() const { return session_; }

 private:
  const Settings& settings_;
  Session& session_;
  HttpRoutines http_;
};

}  // namespace jiema
