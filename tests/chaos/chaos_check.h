// What the chaos run saw of the number lists, and the checks against the service's ledger.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "chaos_run.h"
#include "journal/journal_store.h"
#include "models/panel_models.h"
#include "types.h"

namespace jiema::chaos {

class RecordingRequests;
class ReleaseLog;

// Rows of both lists as the user saw them: before each release-all and at the end.
class Observations {
 public:
  void Look(const MainModels& models);
  // The rows still in panel two's list when the window closes.
  void LookAtExit(const MainModels& models);

  // The last cells seen per order id (rows of failed rents have none and are skipped).
  std::map<std::int64_t, NumberRowCells> rows;
  std::set<std::int64_t> panelTwoAtExit;
};

void CheckLedger(const std::vector<sim::OrderRecord>& ledger, const std::vector<sim::LoggedRequest>& log,
                 const RecordingRequests& requests, const ReleaseLog& releases, const Observations& seen,
                 ChaosFigures& figures);

// The numbers the run leaves rented on purpose, against the client's history after its clean exit:
// each must show there as not released ("未释放"), never as given back.
void CheckHistory(const std::vector<journal::RentalRow>& history, ChaosFigures& figures);

}  // namespace jiema::chaos
