#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/account_service.h"
#include "app/ui_port.h"

namespace jiema {

// Asks the service whether this client version is still accepted, before every login. Up to five
// attempts with a 2-second wait after each refused or failed one (the last included); the gate passes
// as soon as a reply contains the client version. When it fails, the download site is opened and
// the update message shown; but when the last attempt failed on the server's certificate or TLS
// versions, or the service answered 5xx, the user is told that instead (an update would not help).
class VersionGate {
 public:
  // The wait between attempts. The default is DelayWithEvents(2, 1), which keeps the window thread's
  // events flowing; tests put a counter in its place.
  using Wait = std::function<void()>;
  static void DefaultWait();

  VersionGate(const AccountService& account, UiPort& ui, Wait wait = &VersionGate::DefaultWait);

  // True when the version is accepted: Accepted(), and ReportRefused() when it is not.
  bool Pass() const;

  // The attempts and their waits, without a word to the user; safe on a worker thread (the default
  // wait is a plain one there). `note` (optional) receives the last attempt's
  // AccountService::FailureNote.
  bool Accepted(std::string* note = nullptr) const;

  // Shows `note` when there is one; otherwise opens the download site and shows the update message
  // (window thread).
  void ReportRefused(std::string_view note = {}) const;

  static constexpr int kAttempts = 5;

 private:
  const AccountService& account_;
  UiPort& ui_;
  Wait wait_;
};

}  // namespace jiema
