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
  // No shrinking here: a violation's seed is printed, `./run chaos model 1 SEED` shrinks it.
  const ModelReport report = RunModel(config, 1, 4, 16, 0, &progress);
  PrintModelReport(report, progress);
  EXPECT_TRUE(report.setupProblems.empty()) << progress.str();
  EXPECT_TRUE(report.findings.empty()) << progress.str();
  EXPECT_GT(report.orders, 0) << progress.str();
}

}  // namespace
}  // namespace jiema::chaos
