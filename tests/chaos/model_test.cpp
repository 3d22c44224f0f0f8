// The model-based run of the ledger, short: a few seeded episodes of user actions and process faults;
// every number the service rented must be accounted for after each.
#include <gtest/gtest.h>

#include <sstream>

#include "model_world.h"

namespace jiema::chaos {
namespace {

TEST(ModelTest, SeededEpisodesOfActionsAndProcessFaultsKeepTheLedger) {
  ModelConfig config;
  config.cliPath = JIEMA_CLI_PATH;
  std::ostringstream progress;
  // A few re-runs shrink a violation here; `./run chaos model 1 SEED 16` shrinks it further.
  const ModelReport report = RunModel(config, 1, 4, 16, 8, &progress);
  PrintModelReport(report, progress);
  EXPECT_TRUE(report.setupProblems.empty()) << progress.str();
  EXPECT_TRUE(report.findings.empty()) << progress.str();
  EXPECT_GT(report.orders, 0) << progress.str();
}

}  // namespace
}  // namespace jiema::chaos
