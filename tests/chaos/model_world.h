// The model-based run of the ledger: a seeded sequence of user actions and process faults against one
// simulated service, played by an in-process client (both panels, the real rental core, the journal in
// the configuration folder) and by jiema-cli processes on the same journal; afterwards the service's
// ledger is held against what the client shows.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace jiema::chaos {

enum class ActionKind {
  kRentOne,        // panel one's "取号": a = count, b = channel (0..3; 4 keeps the current one)
  kRentTwo,        // panel two's "取号": a = count
  kReleaseAll,     // "全部释放": a = panel (1, 2)
  kRowRelease,     // "释放手机号" on a row: a = panel, b = row (modulo the rows)
  kRowBlacklist,   // "拉黑手机号" on a row: a = panel, b = row
  kSwitchChannel,  // another channel on panel one and its project search: a = channel (0..3)
  kSpecified,      // "获取指定号码" with a number the service had rented before: a = which one
  kExit,           // the window closes (the next in-process action starts the client again)
  kCliRent,        // a jiema-cli rent run in the background: a = panel, b = count
  kCliKill,        // kill -9 of the oldest jiema-cli run still going
  kCliInterrupt,   // SIGTERM (Ctrl-C) of the oldest jiema-cli run still going: it releases its list
  kSecondStart,    // jiema-cli started in another environment: a = 0 XDG_RUNTIME_DIR unset, 1 changed,
                   //   2 another working folder and the configuration through a link; b = 0 "balance",
                   //   1 "history --rented", 2 "release --rented"
  kWait,           // time passes: a = tens of milliseconds
};

struct Action {
  ActionKind kind = ActionKind::kWait;
  int a = 0;
  int b = 0;
};

std::string Describe(const Action& action);
// `count` actions drawn from `seed`: the same seed gives the same sequence.
std::vector<Action> DrawActions(std::uint64_t seed, int count);

struct ModelConfig {
  std::string cliPath;      // the jiema-cli to start
  int timeScale = 100;      // the in-process client's poll wait is 3000 ms / timeScale
  int pollCount = 10;       // "循环次数" of the in-process panels
  int cliPolls = 2;         // --polls of the jiema-cli runs (their wait is the real 3 s)
  double faultRate = 0.03;  // each fault kind's rate on rents, polls and releases
  int slowRentMs = 1800;    // rent replies held this long (beyond the in-process time-out of 1 s)
  double slowRentRate = 0.15;
};

struct EpisodeResult {
  std::vector<std::string> violations;  // every broken rule, in words; empty when sound
  int orders = 0;                       // what the service rented
  int slowRents = 0;                    // rent replies held beyond the in-process time-out
  int listed = 0;                       // rows "history --rented" listed at the end
  int actions = 0;
  double seconds = 0;
  std::string setupProblem;  // the episode could not run at all (no service, no sign-in)
};

// Plays `actions` against a fresh service and folder; `seed` seeds the service (SMS delays, faults).
EpisodeResult RunEpisode(const ModelConfig& config, std::uint64_t seed, const std::vector<Action>& actions);

// A seed whose episode broke a rule, with the shortest sequence found that still breaks one.
struct Finding {
  std::uint64_t seed = 0;
  std::vector<Action> actions;          // as drawn
  std::vector<Action> shortest;         // what is left after removing every action it can do without
  std::vector<std::string> violations;  // of the shortest sequence
};

struct ModelReport {
  int episodes = 0;
  int actions = 0;
  int orders = 0;
  int slowRents = 0;
  int listed = 0;
  double seconds = 0;  // of the episodes as drawn (without the shrinking's re-runs)
  std::vector<std::uint64_t> seeds;
  std::vector<Finding> findings;
  std::vector<std::string> setupProblems;
};

// Episodes for the seeds first .. first + episodes - 1, `actions` each; every violating episode is
// shrunk (at most `shrinkRuns` re-runs) to its shortest violating sequence.
ModelReport RunModel(const ModelConfig& config, std::uint64_t first, int episodes, int actions,
                     int shrinkRuns, std::ostream* progress);
void PrintModelReport(const ModelReport& report, std::ostream& out);

}  // namespace jiema::chaos
