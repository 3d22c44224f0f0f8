// The actions of the model-based run drawn from a seed, the episodes, and the shrinking of every
// violating sequence to the shortest one that still violates.
#include <chrono>
#include <ostream>
#include <random>

#include "model_world.h"

namespace jiema::chaos {

// The meaning of `a` and `b` depends on the kind: `a` may be a count, a panel, a channel or a
// length of time. `panel` is worked out for every kind but used only where `a` is a panel.
std::string Describe(const Action& action) {
  const std::string a = std::to_string(action.a);
  const std::string b = std::to_string(action.b);
  const std::string panel = action.a == 2 ? "two" : "one";
  switch (action.kind) {
    case ActionKind::kRentOne:
      // A `b` of 4 stands for no channel switch, so the channel is left out of the text.
      return "panel one rents " + a + (action.b < 4 ? " on channel " + b : "");
    case ActionKind::kRentTwo:
      return "panel two rents " + a;
    case ActionKind::kReleaseAll:
      return "release-all on panel " + panel;
    case ActionKind::kRowRelease:
      return "release row " + b + " of panel " + panel;
    case ActionKind::kRowBlacklist:
      return "blacklist row " + b + " of panel " + panel;
    case ActionKind::kSwitchChannel:
      return "switch panel one to channel " + a;
    case ActionKind::kSpecified:
      return "specified number (earlier number " + a + ")";
    case ActionKind::kExit:
      return "exit the window";
    case ActionKind::kCliRent:
      return "jiema-cli rent --panel " + panel + " --count " + b;
    case ActionKind::kCliKill:
      return "kill -9 the oldest jiema-cli run";
    case ActionKind::kCliInterrupt:
      return "SIGTERM the oldest jiema-cli run";
    case ActionKind::kSecondStart: {
      static const char* kEnvironments[] = {"XDG_RUNTIME_DIR unset", "XDG_RUNTIME_DIR changed",
                                            "another folder, linked configuration"};
      static const char* kCommands[] = {"balance", "history --rented", "release --rented"};
      // The remainders keep both indexes within their three entries. For a = 1 and b = 2 the text
      // is "jiema-cli release --rented (XDG_RUNTIME_DIR changed)".
      return std::string("jiema-cli ") + kCommands[action.b % 3] + " (" + kEnvironments[action.a % 3] + ")";
    }
    case ActionKind::kWait:
      // `a` counts steps of 10 ms: 25 reads "wait 250 ms".
      return "wait " + std::to_string(10 * action.a) + " ms";
  }
  return "?";
}

// All randomness comes from one generator, so a seed gives the same actions again with the same
// standard library; uniform_int_distribution may differ between libraries. A larger count only
// extends the sequence. Adding a draw, changing a weight or reordering the table changes what
// existing seeds produce.
std::vector<Action> DrawActions(std::uint64_t seed, int count) {
  struct Weight {
    ActionKind kind;
    int weight;
  };
  static constexpr Weight kWeights[] = {
      {ActionKind::kRentOne, 14},   {ActionKind::kRentTwo, 12},     {ActionKind::kReleaseAll, 8},
      {ActionKind::kRowRelease, 7}, {ActionKind::kRowBlacklist, 5}, {ActionKind::kSwitchChannel, 4},
      {ActionKind::kSpecified, 4},  {ActionKind::kExit, 5},         {ActionKind::kCliRent, 8},
      {ActionKind::kCliKill, 5},    {ActionKind::kCliInterrupt, 3}, {ActionKind::kSecondStart, 8},
      {ActionKind::kWait, 14},
  };
  // The weights are relative and need not add up to 100. They sum to 97 now, so kRentOne comes up
  // in 14 of 97 draws.
  int total = 0;
  for (const Weight& w : kWeights) {
    total += w.weight;
  }
  std::mt19937_64 random(seed);
  auto draw = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<Action> actions;
  for (int i = 0; i < count; ++i) {
    int roll = draw(0, total - 1);
    Action action;
    // Walks the table, taking off each weight passed. A roll of 30 becomes 16 after kRentOne and 4
    // after kRentTwo, which is below 8, so kReleaseAll is chosen. The roll is below the total, so
    // an entry is always found.
    for (const Weight& w : kWeights) {
      if (roll < w.weight) {
        action.kind = w.kind;
        break;
      }
      roll -= w.weight;
    }
    switch (action.kind) {
      case ActionKind::kRentOne:
        action.a = draw(1, 4);
        // Six of eight draws give 4, which keeps the current channel; the other two pick a channel
        // from 0 to 3.
        action.b = draw(0, 7) < 6 ? 4 : draw(0, 3);
        break;
      case ActionKind::kRentTwo:
        action.a = draw(1, 4);
        break;
      case ActionKind::kReleaseAll:
        action.a = draw(1, 2);
        break;
      case ActionKind::kRowRelease:
      case ActionKind::kRowBlacklist:
        action.a = draw(1, 2);
        // The row is drawn without knowing the list's length; ModelClient::RowCommand wraps it to
        // the rows present.
        action.b = draw(0, 9);
        break;
      case ActionKind::kSwitchChannel:
        action.a = draw(0, 3);
        break;
      case ActionKind::kSpecified:
        action.a = draw(0, 9);
        break;
      case ActionKind::kCliRent:
        action.a = draw(1, 2);
        action.b = draw(1, 3);
        break;
      case ActionKind::kSecondStart:
        action.a = draw(0, 2);
        action.b = draw(0, 2);
        break;
      case ActionKind::kWait:
        action.a = draw(5, 80);
        break;
      default:
        // Exit, kill and interrupt take no operands, so `a` and `b` keep their initial values.
        break;
    }
    actions.push_back(action);
  }
  return actions;
}

namespace {

// Removes chunks of the sequence, halving their size, for as long as the episode still violates.
Finding Shrink(const ModelConfig& config, std::uint64_t seed, std::vector<Action> actions,
               std::vector<std::string> violations, int runs, std::ostream* progress) {
  Finding finding;
  finding.seed = seed;
  // Keeps the sequence as drawn for the report, while the local `actions` shrinks below.
  finding.actions = actions;
  // Forty actions are tried in chunks of 20, 10, 5, 2 and 1. The lower bound of 1 keeps the chunk
  // from becoming 0, with which `at` would never advance. `runs` caps the episodes spent; when it
  // is used up, the shortest sequence so far stands.
  for (std::size_t chunk = std::max<std::size_t>(1, actions.size() / 2); runs > 0;
       chunk = std::max<std::size_t>(1, chunk / 2)) {
    bool removed = false;
    for (std::size_t at = 0; at < actions.size() && runs > 0;) {
      // Copies everything but the chunk: with six actions, at = 2 and chunk = 3, actions 0, 1 and
      // 5 remain. `end` is clipped because the last chunk may be shorter.
      std::vector<Action> shorter(actions.begin(), actions.begin() + static_cast<std::ptrdiff_t>(at));
      const std::size_t end = std::min(actions.size(), at + chunk);
      shorter.insert(shorter.end(), actions.begin() + static_cast<std::ptrdiff_t>(end), actions.end());
      --runs;
      const EpisodeResult result = RunEpisode(config, seed, shorter);
      // Any violation keeps the shorter sequence, even one different from the first. The
      // violations are replaced along with the actions so that the report describes the sequence
      // it prints.
      if (!result.violations.empty()) {
        // `at` stays put here, because the actions after the removed chunk have moved into its
        // place.
        actions = shorter;
        violations = result.violations;
        removed = true;
        if (progress) {
          *progress << "    seed " << seed << ": still violating with " << actions.size() << " actions"
                    << std::endl;
        }
      } else {
        at += chunk;
      }
    }
    // Single actions are tried again as long as a pass removes one, since a removal can make
    // another action unnecessary. A pass without a removal ends the search.
    if (chunk == 1 && !removed) {
      break;
    }
  }
  finding.shortest = actions;
  finding.violations = violations;
  return finding;
}

}  // namespace

ModelReport RunModel(const ModelConfig& config, std::uint64_t first, int episodes, int actions,
                     int shrinkRuns, std::ostream* progress) {
  ModelReport report;
  for (int i = 0; i < episodes; ++i) {
    // Seeds run upward from `first`, so one episode can be repeated by passing its seed as `first`
    // with the same configuration and action count.
    const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
    const std::vector<Action> drawn = DrawActions(seed, actions);
    const EpisodeResult result = RunEpisode(config, seed, drawn);
    // Recorded before the set-up is checked, so the printed seeds include those whose episode
    // could not run, while the totals leave them out.
    report.seeds.push_back(seed);
    if (!result.setupProblem.empty()) {
      report.setupProblems.push_back("seed " + std::to_string(seed) + ": " + result.setupProblem);
      continue;
    }
    ++report.episodes;
    report.actions += result.actions;
    report.orders += result.orders;
    report.slowRents += result.slowRents;
    report.listed += result.listed;
    report.seconds += result.seconds;
    if (progress) {
      *progress << "  seed " << seed << ": " << result.actions << " actions, " << result.orders << " orders ("
                << result.slowRents << " rent replies late, " << result.listed
                << " listed still rented at the end), " << result.seconds << " s, "
                << (result.violations.empty() ? "sound" : "VIOLATED") << std::endl;
    }
    if (!result.violations.empty()) {
      // The episodes run while shrinking are not added to the totals, which cover the drawn
      // sequences only. With a shrinkRuns of 0 the finding keeps the whole sequence.
      report.findings.push_back(Shrink(config, seed, drawn, result.violations, shrinkRuns, progress));
    }
  }
  return report;
}

void PrintModelReport(const ModelReport& report, std::ostream& out) {
  out << "model run: " << report.episodes << " episodes, " << report.actions << " actions, " << report.orders
      << " orders (" << report.slowRents << " rent replies late, " << report.listed
      << " listed still rented at the end) in " << report.seconds << " s";
  // The time stays 0 when no episode got past its set-up; the rates would then divide by zero.
  if (report.seconds > 0) {
    out << " (" << report.episodes / report.seconds << " episodes/s, " << report.actions / report.seconds
        << " actions/s)";
  }
  out << "\n  seeds:";
  for (const auto seed : report.seeds) {
    out << " " << seed;
  }
  out << "\n";
  for (const std::string& problem : report.setupProblems) {
    out << "  COULD NOT RUN: " << problem << "\n";
  }
  for (const Finding& finding : report.findings) {
    out << "  VIOLATION at seed " << finding.seed << ", shortest sequence (" << finding.shortest.size()
        << " of " << finding.actions.size() << " actions):\n";
    for (const Action& action : finding.shortest) {
      out << "    - " << Describe(action) << "\n";
    }
    for (const std::string& violation : finding.violations) {
      out << "    broken: " << violation << "\n";
    }
  }
  // A seed that could not run fails the result just as a violation does.
  out << (report.findings.empty() && report.setupProblems.empty() ? "  result: sound\n"
                                                                  : "  result: FAILED\n");
}

}  // namespace jiema::chaos
