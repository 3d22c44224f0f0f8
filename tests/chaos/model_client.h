// The model run's in-process client: both panels of the real rental core with the journal in the
// configuration folder that jiema-cli uses too, signed in with a token of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/core_session.h"
#include "rental/service_requests.h"
#include "service/number_api_client.h"
#include "support/quiet_rental.h"

namespace jiema::chaos {

class ModelClient {
 public:
  // Signs in at `base`; Started() tells whether the sign-in and the catalogues worked.
  ModelClient(const std::string& base, const std::filesystem::path& journalFolder, int timeScale,
              int pollCount);
  ~ModelClient();
  ModelClient(const ModelClient&) = delete;
  ModelClient& operator=(const ModelClient&) = delete;

  bool Started() const { return started_; }
  const std::string& Token() const { return token_; }

  void RentPanelOne(int count, int channel);
  void RentPanelTwo(int count);
  void ReleaseAll(int panel);
  void RowCommand(int panel, int row, bool blacklist);
  void SwitchChannel(int channel);
  void Specified(const std::string& phone);
  int Channel() const { return channel_; }
  // The window's close: panel one's numbers released, panel two's left, the run's clean end journaled.
  bool Exit();

 private:
  std::string token_;
  HttpRoutines routines_;
  std::unique_ptr<NumberApiClient> api_;
  std::unique_ptr<ApiNumberRequests> numbers_;
  std::unique_ptr<ApiCatalogueRequests> catalogue_;
  testing::SilentUi ui_;
  std::unique_ptr<CoreSession> core_;
  int channel_ = 0;
  bool started_ = false;
  bool exited_ = false;
};

}  // namespace jiema::chaos
