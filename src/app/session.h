#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace jiema {

// The account state of the process: three code-page-936 texts, empty until the first successful
// login. The window thread writes it (login, balance refresh) while every request of the workers
// reads the token, so each access is one locked copy.
class Session {
 public:
  std::string token() const;
  std::string email() const;
  std::string balance() const;

  // Stores the fields of a successful login reply.
  void SetLogin(std::string_view token, std::string_view email, std::string_view balance);
  void SetBalance(std::string_view balance);
  // Releases the texts (program end).
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::string token_;
  std::string email_;
  std::string balance_;
};

}  // namespace jiema
