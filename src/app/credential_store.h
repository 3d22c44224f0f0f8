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
// password's code-page-936 bytes. A stored value that is not in the protected form (a plain password
// written by hand or by an earlier version) is used as it stands, as a plain password.
class CredentialStore {
 public:
  // `folder` holds the INI file (and on POSIX the key file); the program passes ProgramConfigFolder().
  explicit CredentialStore(std::filesystem::path folder);

  // The folder of the INI file; the user's other data of this program (the rental journal) lives there too.
  const std::filesystem::path& folder() const { return folder_; }

  // Both texts empty when the file or a key is missing. A password in the protected form that cannot
  // be unprotected any more (its key was lost or replaced) reads as empty.
  SavedCredentials Load() const;

  // Writes both keys. When the password cannot be protected it is not stored in clear: the key is
  // written empty and the result is false, as when the file could not be written. The login window
  // tells nobody (by design); the command-line client reports it.
  bool Save(std::string_view account, std::string_view password) const;

  std::filesystem::path file() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace jiema
