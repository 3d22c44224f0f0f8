// A short chaos run: a few dozen numbers through both panels under injected faults; every rule of the
// full run (`./run chaos`) must hold.
#include <gtest/gtest.h>

#include <sstream>

#include "chaos_run.h"
#include "support/nginx_proxy.h"

namespace jiema::chaos {
namespace {

ChaosConfig ShortRun() {
  ChaosConfig config;
  config.numbers = 40;
  config.pollCount = 20;
  config.smsMaxMs = 1500;
  config.faultRate = 0.03;
  config.maxRunning = 16;
  return config;
}

void ExpectSound(const ChaosConfig& config, const ChaosFigures& figures) {
  std::ostringstream report;
  PrintFigures(figures, report);
  EXPECT_TRUE(figures.problems.empty()) << report.str();
  EXPECT_GE(figures.rentRequests, config.numbers) << report.str();
  EXPECT_GT(figures.delivered, 0) << report.str();
  EXPECT_GT(figures.faultsInjected, 0) << report.str();
}

TEST(ChaosTest, ShortRunUnderFaultsKeepsTheLedgerAndTheRowsRight) {
  const ChaosConfig config = ShortRun();
  ExpectSound(config, RunChaos(config));
}

// The same behind nginx, which closes every connection after three requests or a second idle and
// answers the service's resets with 502s; what it logged holds no request the client did not make.
TEST(ChaosTest, ShortRunBehindNginxKeepsTheLedgerAndTheRowsRight) {
  if (test::NginxProxy::Program().empty()) {
    GTEST_SKIP() << "nginx is not installed: the run behind a real web server is skipped";
  }
  ChaosConfig config = ShortRun();
  config.nginx = true;
  const ChaosFigures figures = RunChaos(config);
  ExpectSound(config, figures);
  EXPECT_GT(figures.frontConnections, 1);
}

}  // namespace
}  // namespace jiema::chaos
