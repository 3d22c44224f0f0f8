#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "app/account_service.h"
#include "app/credential_store.h"
#include "app/session.h"
#include "app/settings.h"
#include "service/http_routines.h"
#include "service/number_api_client.h"

namespace jiema {

// The process-wide objects, made before the first window. NumberApiClient comes first; the other
// process-wide objects (lock object, thread pool, thread object, memory library, the empty lists of
// the catalogue and the runs) are adopted in that order by the code that makes them. At program end
// they are destroyed in the same order, and the session texts are released last.
class AppContext {
 public:
  AppContext(Settings settings, HttpRoutines http, std::filesystem::path configFolder);
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // Takes ownership of a further process-wide object.
  void Adopt(std::shared_ptr<void> object);

  const Settings& settings() const { return settings_; }
  Session& session() { return session_; }
  const CredentialStore& credentials() const { return credentials_; }
  const AccountService& account() const { return account_; }
  const NumberApiClient& numbers() const { return *numbers_; }

 private:
  Settings settings_;
  Session session_;
  CredentialStore credentials_;
  AccountService account_;
  std::unique_ptr<NumberApiClient> numbers_;
  std::vector<std::shared_ptr<void>> adopted_;
};

// The context of the real program: the settings file, the system's request routines and the
// program's configuration folder.
std::unique_ptr<AppContext> CreateProgramContext();

}  // namespace jiema
