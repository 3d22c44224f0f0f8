// A short chaos run: a few dozen numbers through both panels under injected faults; every rule of the
// full run (`./run chaos`) must hold.
#include <gtest/gtest.h>

#include <sstream>

#include "chaos_run.h"

namespace jiema::chaos {
namespace {

TEST(ChaosTest, ShortRunUnderFaultsKeepsTheLedgerAndTheRowsRight) {
  ChaosConfig config;
  config.numbers = 40;
  config.pollCount = 20;
  config.smsMaxMs = 1500;
  config.faultRate = 0.03;
  config.maxRunning = 16;
  const ChaosFigures figures = RunChaos(config);
  std::ostringstream report;
  PrintFigures(figures, report);
  EXPECT_TRUE(figures.problems.empty()) << report.str();
  EXPECT_GE(figures.rentRequests, config.numbers) << report.str();
  EXPECT_GT(figures.delivered, 0) << report.str();
  EXPECT_GT(figures.faultsInjected, 0) << report.str();
}

}  // namespace
}  // namespace jiema::chaos
