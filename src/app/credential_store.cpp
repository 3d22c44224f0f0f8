#include "app/credential_store.h"

#include <utility>

#include "app/base64.h"
#include "app/local_text.h"
#include "platform/profile_file.h"
#include "platform/user_data_protection.h"

namespace jiema {
namespace {

struct Names {
  std::string section = Local("接码");
  std::string account = Local("账号");
  std::string password = Local("密码");
};

const Names& IniNames() {
  static const Names names;
  return names;
}

}  // namespace

CredentialStore::CredentialStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path CredentialStore::file() const {
  return CredentialsFile(folder_);
}

SavedCredentials CredentialStore::Load() const {
  const auto& names = IniNames();
  const auto path = file();
  SavedCredentials saved;
  saved.account = ReadIniValue(path, names.section, names.account);
  saved.password = ReadIniValue(path, names.section, names.password);
  if (!saved.password.empty()) {
    if (const auto blob = Base64Decode(saved.password)) {
      if (auto plain = UnprotectUserData(*blob, folder_)) {
        saved.password = std::move(*plain);
      } else if (IsProtectedForm(*blob)) {
        // Sealed for a key that is gone (or another user): the sealed text is no password, and
        // sending it would only tell the service what it looks like. The user types it again.
        saved.password.clear();
      }
    }
  }
  return saved;
}

bool CredentialStore::Save(std::string_view account, std::string_view password) const {
  const auto& names = IniNames();
  const auto path = file();
  std::string stored;
  bool sealed = true;
  if (!password.empty()) {
    const auto blob = ProtectUserData(password, folder_);
    sealed = blob.has_value();
    stored = blob ? Base64Encode(*blob) : std::string();
  }
  const bool accountWritten = WriteIniValue(path, names.section, names.account, account);
  const bool passwordWritten = WriteIniValue(path, names.section, names.password, stored);
  return sealed && accountWritten && passwordWritten;
}

}  // namespace jiema
