#pragma once

#include <string>
#include <string_view>

#include "app/session.h"
#include "app/settings.h"
#include "service/http_routines.h"

namespace jiema {

// The account endpoints of the service. Each call sends one request and returns the reply text
// (bytes up to the first NUL, unescaped); the empty text when the request failed. The windows'
// logic decides what the reply means.
class AccountService {
 public:
  AccountService(const Settings& settings, Session& session, HttpRoutines http);

  // POST /api/auth/login through HttpObjectFetch, 3-second time-out.
  std::string Login(std::string_view account, std::string_view password) const;

  // POST /api/auth/register through HttpFetch; the user name is also sent as the e-mail.
  std::string Register(std::string_view user, std::string_view password) const;

  // GET /api/users/info through HttpFetch with the bearer token.
  std::string UserInfo() const;

  // POST /api/recharge through HttpFetch with the bearer token.
  std::string Recharge(std::string_view cardKey) const;

  // GET of the VersionCheckUrl setting through HttpFetch.
  std::string VersionCheck() const;

  const Settings& settings() const { return settings_; }
  Session& session() const { return session_; }

 private:
  const Settings& settings_;
  Session& session_;
  HttpRoutines http_;
};

}  // namespace jiema
