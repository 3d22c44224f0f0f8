#include "app/version_gate.h"

#include <utility>

#include "app/client_version.h"
#include "app/local_text.h"
#include "concurrency/ui_event_pump.h"

namespace jiema {

void VersionGate::DefaultWait() {
  DelayWithEvents(2, 1);
}

VersionGate::VersionGate(const AccountService& account, UiPort& ui, Wait wait)
    : account_(account), ui_(ui), wait_(std::move(wait)) {}

bool VersionGate::Pass() const {
  std::string note;
  if (Accepted(&note)) {
    return true;
  }
  ReportRefused(note);
  return false;
}

bool VersionGate::Accepted(std::string* note) const {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // A failed request gives the empty text, which counts like a refusal.
    if (account_.VersionCheck(note).find(kClientVersion) != std::string::npos) {
      return true;
    }
    wait_();
  }
  return false;
}

void VersionGate::ReportRefused(std::string_view note) const {
  if (!note.empty()) {
    ui_.ShowMessage(note, DefaultMessageTitle());
    return;
  }
  const std::string& site = account_.settings().DownloadSite;
  ui_.OpenUrl(site);
  ui_.ShowMessage(Local("请更新最新版本，") + site + Local("，网站打不开请开vpn后重试！"),
                  DefaultMessageTitle());
}

}  // namespace jiema
