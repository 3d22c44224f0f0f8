#pragma once

#include <string>
#include <string_view>

// The readers of the account endpoints' replies (unescaped, local code page): each gives the values
// the windows use.
namespace jiema {

// The sign-in reply ("/api/auth/login").
struct LoginReply {
  bool succeeded = false;  // the reply holds "登录成功"
  bool hasToken = false;   // it names a token at all
  std::string token;
  std::string email;
  std::string balance;
  std::string message;  // the service's message; empty when it sent none
};

LoginReply ReadLoginReply(std::string_view reply);

// The balance in the account information reply ("/api/users/info"), as the service sends it; empty
// when the reply holds none (the service unreachable, too).
std::string ReadBalance(std::string_view reply);

// The reply to a recharge ("/api/recharge").
struct RechargeReply {
  bool succeeded = false;  // the reply holds "充值成功"
  std::string message;     // the service's message; empty when it sent none
};

RechargeReply ReadRechargeReply(std::string_view reply);

// True when a registration reply ("/api/auth/register") holds "注册成功".
bool RegistrationSucceeded(std::string_view reply);

}  // namespace jiema
