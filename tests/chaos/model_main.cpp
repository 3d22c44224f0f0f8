// `./run chaos model [EPISODES [SEED [ACTIONS [SHRINK_RUNS]]]]`: the model-based run of the ledger. Prints
// each episode, every violation with its seed and shortest action sequence; exit status 1 on a violation.
#include <cstdlib>
#include <iostream>

#include "model_world.h"

int main(int argc, char** argv) {
  jiema::chaos::ModelConfig config;
  config.cliPath = JIEMA_CLI_PATH;
  const int episodes = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const int actions = argc > 3 ? std::atoi(argv[3]) : 24;
  const int shrinkRuns = argc > 4 ? std::atoi(argv[4]) : 60;
  std::cout << "model run: " << episodes << " episodes of " << actions << " actions from seed " << seed
            << "; slow rents at " << config.slowRentRate * 100 << "% (" << config.slowRentMs
            << " ms), each other fault kind at " << config.faultRate * 100 << "%\n";
  const auto report = jiema::chaos::RunModel(config, seed, episodes, actions, shrinkRuns, &std::cout);
  jiema::chaos::PrintModelReport(report, std::cout);
  return report.findings.empty() && report.setupProblems.empty() ? 0 : 1;
}
