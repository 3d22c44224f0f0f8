#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace jiema {

// The account name and password saved for the next start (code-page-936 texts).
struct SavedCredentials {
  std::string account;
  std::string password;
};

// The saved credentials: "平台配置.ini" in the program's configuration folder, section "接码",
// keys "账号" (the account, plain) and "密码" (the password, protected per user).
//
// The stored password is the Base64 text (RFC 4648, ASCII) of the per-user protected form of the
// password's code-page-936 bytes. A stored value that cannot be unprotected (a plain password written
// by an earlier version, or one protected by another user) is used as it stands, as a plain password.
class CredentialStore {
 public:
  // `folder` holds the INI file (and on POSIX the key file); the program passes ProgramConfigFolder().
  explicit CredentialStore(std::filesystem::path folder);

  // Both texts empty when the file or a key is missing.
  SavedCredentials Load() const;

  // Writes both keys. When the password cannot be protected it is not stored in clear: the key is
  // written empty. Returns false when the file could not be written; nobody is told (by design).
  bool Save(std::string_view account, std::string_view password) const;

  std::filesystem::path file() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace jiema
