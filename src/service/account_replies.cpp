#include "service/account_replies.h"

#include "service/number_replies.h"
#include "text/cp936.h"
#include "text/reply_text.h"

namespace jiema {
namespace {

// The account replies are tested for their success words with a plain byte search.
bool Holds(std::string_view reply, std::string_view utf8Word) {
  return reply.find(Utf8ToCp936(utf8Word)) != std::string_view::npos;
}

}  // namespace

LoginReply ReadLoginReply(std::string_view reply) {
  LoginReply read;
  read.succeeded = Holds(reply, "登录成功");
  read.hasToken = reply.find("token") != std::string_view::npos;
  read.message = ServiceMessage(reply);
  if (read.hasToken) {
    read.token = TextBetween(reply, "token\":\"", "\"");
    read.email = TextBetween(reply, "email\":\"", "\"");
    read.balance = ReadBalance(reply);
  }
  return read;
}

std::string ReadBalance(std::string_view reply) {
  return TextBetween(reply, "balance\":\"", "\"");
}

RechargeReply ReadRechargeReply(std::string_view reply) {
  return {Holds(reply, "充值成功"), ServiceMessage(reply)};
}

bool RegistrationSucceeded(std::string_view reply) {
  return Holds(reply, "注册成功");
}

}  // namespace jiema
