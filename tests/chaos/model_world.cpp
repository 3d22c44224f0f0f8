// The world of one episode: the simulated service, the configuration folder, the in-process client and
// the jiema-cli processes; the actions played on it and the evidence gathered at its end.
#include "model_world.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "cli/child_process.h"
#include "cli/json_lite.h"
#include "journal/journal_store.h"
#include "model_check.h"
#include "model_client.h"
#include "model_setup.h"
#include "servicesim.h"

namespace jiema::chaos {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::Json;

// A jiema-cli rent run in the background.
struct CliRun {
  std::unique_ptr<ChildProcess> child;
  // An index, because lives_ grows during the episode and a pointer into it would not survive
  // that.
  std::size_t life = 0;  // its entry in the lives
  // Set once the process has been waited for; it must not be signalled or waited for again.
  bool ended = false;
};

}  // namespace

// Serves one episode: Start once, then Play for each action, then Finish. The in-process client
// and every jiema-cli process work on the same configuration folder, and so on the same journal.
// lives_ records which token belonged to which client and, where it is known, the request number
// at which that client ended, so that the request log can be matched to clients afterwards.
class World {
 public:
  World(const ModelConfig& config, std::uint64_t seed) : config_(config), seed_(seed) {}

  // The order matters: processes and client go first, since they still use the service and the
  // journal, then the service, and the folder last. It also cleans up after a Start that failed
  // halfway. The error code keeps remove_all from throwing out of a destructor.
  ~World() {
    for (CliRun& run : runs_) {
      if (!run.ended) {
        run.child->Signal(SIGKILL);
        run.child->Wait(30s);
      }
    }
    client_.reset();
    service_.Stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  bool Start(std::string& problem) {
    // The process id keeps parallel test runs apart, the counter the episodes within one run: the
    // third world of process 4711 gets jiema-model-4711-2.
    static std::atomic<int> counter{0};
    folder_ = fs::temp_directory_path() /
              ("jiema-model-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(folder_);
    for (const char* sub : {"config/jiema", "runtime-a", "runtime-b", "elsewhere"}) {
      fs::create_directories(folder_ / sub);
    }
    for (const char* sub : {"runtime-a", "runtime-b"}) {
      fs::permissions(folder_ / sub, fs::perms::owner_all);
    }
    // A second path to the same configuration, used by SecondStart.
    fs::create_directory_symlink(folder_ / "config", folder_ / "config-link");
    sim::Options options;
    options.seed = seed_;
    options.dataFile = RichDataFile(folder_);
    // With the default configuration ten polls 30 ms apart span about 300 ms, so some messages can
    // arrive in time and others too late.
    options.sms.kind = sim::SmsSchedule::Kind::kRandomRange;
    options.sms.minMs = 100;
    options.sms.maxMs = 2500;
    options.faults = ModelFaults(config_);
    // Finish hands the log over as evidence, so the limit is set high enough to keep early
    // requests.
    options.requestLogLimit = 1000000;
    options.keepAliveTimeoutS = 5;
    if (!service_.Start(options)) {
      problem = "the simulated service did not start: " + service_.LastError();
      return false;
    }
    // The port is known only once the service runs, so the settings file that names it is written
    // after that.
    base_ = "http://127.0.0.1:" + std::to_string(service_.Port());
    const std::string host = "127.0.0.1:" + std::to_string(service_.Port());
    std::ofstream(folder_ / "settings.ini") << "[settings]\nApiBaseUrl = http://" << host
                                            << "\nVersionCheckUrl = " << host << "/api/version/check\n"
                                            << "ShopUrl = http://shop.jiema.test/buy\n";
    // The base environment of every jiema-cli process; ChildProcess lays it over the test runner's
    // own.
    environment_ = {{"JIEMA_SETTINGS", (folder_ / "settings.ini").string()},
                    {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                    {"XDG_RUNTIME_DIR", (folder_ / "runtime-a").string()},
                    {"TERM", "dumb"}};
    if (RunCli({"login", "--user", "demo", "--password", "demo123"}, environment_) != 0) {
      problem = "jiema-cli login failed";
      return false;
    }
    return true;
  }

  void Play(const Action& action) {
    // Marks the runs that ended by themselves, so that a kill or an interrupt below goes to a live
    // one. It also drains the pipes of the others, which could otherwise fill up and block them.
    ReapEnded();
    switch (action.kind) {
      case ActionKind::kRentOne:
        // Client() starts a client when there is none; when that cannot sign in, the action is
        // skipped.
        if (Client())
          client_->RentPanelOne(action.a, action.b);
        break;
      case ActionKind::kRentTwo:
        if (Client())
          client_->RentPanelTwo(action.a);
        break;
      case ActionKind::kReleaseAll:
        if (Client())
          client_->ReleaseAll(action.a);
        break;
      case ActionKind::kRowRelease:
      case ActionKind::kRowBlacklist:
        if (Client())
          client_->RowCommand(action.a, action.b, action.kind == ActionKind::kRowBlacklist);
        break;
      case ActionKind::kSwitchChannel:
        if (Client())
          client_->SwitchChannel(action.a);
        break;
      case ActionKind::kSpecified:
        if (Client())
          Specified(action.a);
        break;
      case ActionKind::kExit:
        // Does not go through Client(), so no client is started merely to be closed.
        ExitClient();
        break;
      case ActionKind::kCliRent:
        StartCliRent(action.a, action.b);
        break;
      case ActionKind::kCliKill:
      case ActionKind::kCliInterrupt:
        EndOldestRun(action.kind == ActionKind::kCliKill ? SIGKILL : SIGTERM);
        break;
      case ActionKind::kSecondStart:
        SecondStart(action.a, action.b);
        break;
      case ActionKind::kWait:
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * action.a));
        break;
    }
    // Follows every action, a wait included: kWait with a = 12 pauses for 120 + 30 = 150 ms.
    std::this_thread::sleep_for(30ms);
  }

  // Ends every client, then asks the history what is still rented and releases it as the user would.
  EpisodeEvidence Finish() {
    EpisodeEvidence evidence;
    ReapEnded();
    while (EndOldestRun(SIGTERM)) {
    }
    ExitClient();
    // From here on no injected fault can disturb the listing and the final release.
    service_.ClearFaults();
    // Copied before the listing starts, so the requests of the two closing commands are not part
    // of the evidence.
    evidence.log = service_.RequestLog();
    evidence.lives = lives_;
    // Started by hand instead of through RunCli, because its standard output is needed below.
    ChildProcess listing;
    listing.Start(config_.cliPath, {"history", "--rented", "--json"}, environment_, "");
    listing.Wait(90s);
    Note(listing, "history");
    evidence.ledgerListed = service_.Ledger();
    std::istringstream lines(listing.Stdout());
    for (std::string line; std::getline(lines, line);) {
      if (const auto row = Json::Parse(line)) {
        evidence.listed.push_back({(*row)["phone"].text, (*row)["order_id"].text, (*row)["state"].text,
                                   static_cast<int>((*row)["platform_id"].number),
                                   (*row)["project_id"].text});
      }
    }
    // Its effect shows in the ledger copied next, while ledgerListed keeps the state from before
    // it.
    RunCli({"release", "--rented", "--json"}, environment_);
    evidence.ledgerReleased = service_.Ledger();
    journal::JournalStore store;
    if (store.Open((folder_ / "config" / "jiema" / journal::JournalFileName()).string())) {
      evidence.history = store.History({});
    }
    evidence.reports = reports_;
    return evidence;
  }

  int Orders() const { return static_cast<int>(service_.Ledger().size()); }

 private:
  // Gives the number after the last logged request, or 0 for an empty log: with 41 as the last it
  // returns 42. A request belongs to the time after this call when its seq is at least the result.
  std::uint64_t LastSeq() const {
    const auto log = service_.RequestLog();
    return log.empty() ? 0 : log.back().seq + 1;
  }

  // Returns the exit code, or -1 when the process did not start, was ended by a signal or ran out
  // of time. `args` must not be empty, since its first entry names the command in a report.
  int RunCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment) {
    ChildProcess child;
    if (!child.Start(config_.cliPath, args, environment, "")) {
      return -1;
    }
    const int code = child.Wait(120s);
    Note(child, args.front());
    return code;
  }

  void Note(const ChildProcess& child, const std::string& what) {
    const std::string report = SanitizerReport(child.Stderr());
    if (!report.empty()) {
      reports_.push_back("jiema-cli " + what + ": " + report);
    }
  }

  // The in-process client, started again after an exit; nullptr when it cannot sign in.
  ModelClient* Client() {
    if (!client_) {
      client_ = std::make_unique<ModelClient>(base_, folder_ / "config" / "jiema", config_.timeScale,
                                              config_.pollCount);
      lives_.push_back({client_->Token(), "client " + std::to_string(++clients_)});
      clientLife_ = lives_.size() - 1;
    }
    // A client that is not signed in stays in client_, so in-process actions are skipped until
    // kExit drops it.
    return client_->Started() ? client_.get() : nullptr;
  }

  void ExitClient() {
    if (client_) {
      // The end is read after Exit has returned, so requests made while closing still count as
      // this client's.
      client_->Exit();
      client_.reset();
      lives_[clientLife_].endSeq = LastSeq();
      lives_[clientLife_].endKnown = true;
    }
  }

  // A number the service rented on panel one's current channel before (the first few of them).
  void Specified(int which) {
    // Indexed by the channel, 0 to 3: channel 2 looks for orders of platform 8.
    static constexpr int kPlatforms[] = {10, 2, 8, 9};
    std::vector<std::string> phones;
    for (const auto& order : service_.Ledger()) {
      if (order.platformId == kPlatforms[client_->Channel()] && order.state != sim::OrderState::kRented) {
        phones.push_back(order.phone);
      }
    }
    if (!phones.empty()) {
      // The modulo fits any draw to the list: with three phones, 7 picks index 1. The caller has
      // already made sure that client_ exists.
      client_->Specified(phones[static_cast<std::size_t>(which) % phones.size()]);
    }
  }

  // Each jiema-cli process signs in first, so that it holds a token of its own.
  bool FreshLogin() {
    return RunCli({"login", "--user", "demo", "--password", "demo123"}, environment_) == 0;
  }

  void StartCliRent(int panel, int count) {
    if (!FreshLogin()) {
      return;
    }
    // Taken after the sign-in above, whose requests thus fall below the mark.
    const std::uint64_t before = LastSeq();
    CliRun run;
    run.child = std::make_unique<ChildProcess>();
    if (!run.child->Start(config_.cliPath,
                          {"rent", "--panel", panel == 2 ? "two" : "one", "--project", "1", "--count",
                           std::to_string(count), "--polls", std::to_string(config_.cliPolls), "--json"},
                          environment_, "")) {
      return;
    }
    // Its first row: it has signed in and searched the projects with its token.
    std::string line;
    run.child->ReadLine(line, 60s);
    std::string token;
    // The in-process client and older runs may send requests meanwhile, so the first token that no
    // recorded life holds is taken as this run's. With `before` at 120, request 120 carrying the
    // client's token is passed over and request 123 with a new one is chosen. When none is found,
    // the life keeps an empty token.
    for (const auto& request : service_.RequestLog()) {
      const std::string seen = BearerToken(request);
      if (request.seq >= before && !seen.empty() && !Known(seen)) {
        token = seen;
        break;
      }
    }
    lives_.push_back({token, "jiema-cli rent " + std::to_string(runs_.size() + 1)});
    run.life = lives_.size() - 1;
    runs_.push_back(std::move(run));
  }

  bool Known(const std::string& token) const {
    for (const ClientLife& life : lives_) {
      if (life.token == token) {
        return true;
      }
    }
    return false;
  }

  // Sets no endSeq: the process ended at some moment before this call, so the current request
  // number would not tell when.
  void ReapEnded() {
    for (CliRun& run : runs_) {
      if (!run.ended && run.child->OutputEnded()) {
        run.child->Wait(30s);
        Note(*run.child, "rent");
        run.ended = true;
      }
    }
  }

  // runs_ stays in starting order, so the first one not ended is the oldest. Ends one run per call
  // and returns false when none is left, which stops the loop in Finish.
  bool EndOldestRun(int signalNumber) {
    for (CliRun& run : runs_) {
      if (!run.ended) {
        run.child->Signal(signalNumber);
        run.child->Wait(120s);
        Note(*run.child, "rent");
        run.ended = true;
        // Read after Wait, so it lies behind the requests an interrupted run makes while releasing
        // its numbers.
        lives_[run.life].endSeq = LastSeq();
        lives_[run.life].endKnown = true;
        return true;
      }
    }
    return false;
  }

  void SecondStart(int environmentKind, int command) {
    if (!FreshLogin()) {
      return;
    }
    static const std::vector<std::string> kCommands[] = {
        {"balance"}, {"history", "--rented", "--json"}, {"release", "--rented", "--json"}};
    ChildProcess child;
    auto environment = environment_;
    if (environmentKind == 0) {
      environment.erase("XDG_RUNTIME_DIR");
      // Erasing the entry is not enough, because the child also inherits the runner's environment;
      // Unset removes the name from the merged result.
      child.Unset("XDG_RUNTIME_DIR");
    } else if (environmentKind == 1) {
      environment["XDG_RUNTIME_DIR"] = (folder_ / "runtime-b").string();
    } else {
      environment["XDG_CONFIG_HOME"] = (folder_ / "config-link").string();
      child.WorkIn((folder_ / "elsewhere").string());
    }
    if (child.Start(config_.cliPath, kCommands[command % 3], environment, "")) {
      child.Wait(120s);
      Note(child, kCommands[command % 3].front());
    }
  }

  // A reference: the configuration must outlive the World.
  const ModelConfig& config_;
  const std::uint64_t seed_;
  fs::path folder_;
  sim::Simulator service_;
  std::string base_;
  std::map<std::string, std::string> environment_;
  std::unique_ptr<ModelClient> client_;
  std::size_t clientLife_ = 0;
  int clients_ = 0;
  std::vector<CliRun> runs_;
  std::vector<ClientLife> lives_;
  std::vector<std::string> reports_;
};

EpisodeResult RunEpisode(const ModelConfig& config, std::uint64_t seed, const std::vector<Action>& actions) {
  EpisodeResult result;
  // The World lives in the inner block, so the measured time includes taking it down. When Start
  // fails, only setupProblem is filled.
  const auto started = std::chrono::steady_clock::now();
  {
    World world(config, seed);
    if (!world.Start(result.setupProblem)) {
      return result;
    }
    for (const Action& action : actions) {
      world.Play(action);
      ++result.actions;
    }
    const EpisodeEvidence evidence = world.Finish();
    result.orders = static_cast<int>(evidence.ledgerListed.size());
    result.listed = static_cast<int>(evidence.listed.size());
    for (const auto& request : evidence.log) {
      // The only stall rule on the rent path is the slow rent, so path and fault name identify it.
      result.slowRents += request.target == "/api/get/phone" && request.fault == "stall" ? 1 : 0;
    }
    result.violations = CheckEpisode(evidence);
    if (!result.violations.empty() && std::getenv("JIEMA_MODEL_DUMP") != nullptr) {
      DumpEvidence(evidence, std::cerr);
    }
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

}  // namespace jiema::chaos
