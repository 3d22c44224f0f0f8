#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/account_service.h"
#include "app/credential_store.h"
#include "app/local_text.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/version_gate.h"
#include "support/fake_http.h"
#include "support/fake_ui.h"

namespace jiema::testing {

// The UTF-8 literal of a test as the core's code-page-936 text.
inline std::string L(std::string_view utf8) {
  return Local(utf8);
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("jiema-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Settings, session, fake service and fake UI for the account logic.
class AccountFixture : public ::testing::Test {
 protected:
  AccountFixture() {
    settings.ApiBaseUrl = "http://svc";
    settings.VersionCheckUrl = "svc/api/version/check";
    settings.DownloadSite = "http://download.example";
    settings.ShopUrl = "http://shop.example";
    settings.SupportContactUrl = "http://chat.example";
  }

  // Counts the waits of the version gate instead of waiting.
  VersionGate Gate() {
    return VersionGate(account, ui, [this] { ++gateWaits; });
  }

  Settings settings = DefaultSettings();
  Session session;
  FakeHttp http;
  FakeUi ui;
  AccountService account{settings, session, http.Routines()};
  TempFolder folder;
  CredentialStore credentials{folder.path()};
  int gateWaits = 0;
};

}  // namespace jiema::testing
