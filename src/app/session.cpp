/*
 * Guards the three account texts with one mutex and hands out copies, never references, so a
 * caller's text stays unchanged when another thread writes.
 */
#include "app/session.h"

namespace jiema {

std::string Session::token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

std::string Session::email() const {
  std::lock_guard lock(mutex_);
  return email_;
}

std::string Session::balance() const {
  std::lock_guard lock(mutex_);
  return balance_;
}

// One lock covers all three fields, so no getter sees a half-finished login. Two getter calls are
// two locks, and a login may fall between them.
void Session::SetLogin(std::string_view token, std::string_view email, std::string_view balance) {
  std::lock_guard lock(mutex_);
  token_ = token;
  email_ = email;
  balance_ = balance;
}

void Session::SetBalance(std::string_view balance) {
  std::lock_guard lock(mutex_);
  balance_ = balance;
}

void Session::Clear() {
  std::lock_guard lock(mutex_);
  token_.clear();
  email_.clear();
  balance_.clear();
}

}  // namespace jiema
