// The simulated user of the chaos run: clicks both panels' "取号", gives row commands and release-alls at
// seeded random moments, then closes the window and hands the service's ledger to the checks.
#include "chaos_run.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "app/core_session.h"
#include "chaos_check.h"
#include "chaos_nginx.h"
#include "chaos_requests.h"
#include "concurrency/lock_object.h"
#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"
#include "net/http_object_fetch.h"
#include "platform/http_transport.h"
#include "rental/catalogue_search.h"
#include "rental/panel_one_run.h"
#include "rental/panel_two_task.h"
#include "rental/release_all.h"
#include "rental/rental_lifetime.h"
#include "rental/row_commands.h"
#include "rental/service_requests.h"
#include "service/http_routines.h"
#include "service/number_api_client.h"
#include "servicesim.h"
#include "sim_setup.h"
#include "support/quiet_rental.h"
#include "text/reply_text.h"
#include "text/text_search.h"
#include "window/main_window_handlers.h"

namespace jiema::chaos {
namespace {

using namespace std::chrono_literals;

std::vector<sim::FaultRule> Faults(const ChaosConfig& config) {
  std::vector<sim::FaultRule> rules;
  const auto add = [&rules](const char* path, sim::FaultKind kind, double rate, int ms = 0,
                            int process = -1) { rules.push_back(FaultOn(path, kind, rate, ms, process)); };
  const int stallMs = config.requestTimeoutS * 1000 + 500;
  for (const char* path : {"/api/get/phone", "/api/get/message"}) {
    add(path, sim::FaultKind::kHttp500, config.faultRate);
    add(path, sim::FaultKind::kReset, config.faultRate);
    add(path, sim::FaultKind::kStall, config.faultRate, stallMs);
    add(path, sim::FaultKind::kTruncate, config.faultRate);
    add(path, sim::FaultKind::kGarbage, config.faultRate);
    add(path, sim::FaultKind::kNul, config.faultRate);
    add(path, sim::FaultKind::kTrickle, config.faultRate, 300);
  }
  // A number rented although the client never heard of it.
  add("/api/get/phone", sim::FaultKind::kReset, config.faultRate / 2, 0, 1);
  // Releases meet server errors and resets (not acted on by the service): the client retries them.
  // They also arrive slowly; blacklists arrive slowly but whole (a lost blacklist is not retried).
  add("/api/cancel/phone", sim::FaultKind::kHttp500, config.faultRate);
  add("/api/cancel/phone", sim::FaultKind::kReset, config.faultRate);
  add("/api/cancel/phone", sim::FaultKind::kTrickle, 0.05, 200);
  add("/api/black/phone", sim::FaultKind::kTrickle, 0.05, 200);
  return rules;
}

// The release log hears every release's outcome after the journal.
CoreOptions LoggingReleases(ReleaseLog& log) {
  CoreOptions options;
  options.releaseWatcher = &log;
  return options;
}

// The client's core around the recorded requests, its journal kept as the window keeps it.
struct Rig {
  Rig(NumberRequests& numberRequests, CatalogueRequests& catalogueRequests,
      const std::filesystem::path& journalFolder, int timeScale)
      : core(numberRequests, catalogueRequests, ui, journalFolder, LoggingReleases(releases)) {
    context.delay = [this, timeScale](std::chrono::milliseconds amount) {
      return threads.Sleep(amount / timeScale);
    };
    // The waits between release attempts shrink with the poll wait.
    objects.releases().SetBackOffForTest({1000ms / timeScale, 2000ms / timeScale, 4000ms / timeScale});
  }
  ReleaseLog releases;
  testing::SilentUi ui;
  CoreSession core;
  RentalObjects& objects = core.rental();
  MainModels& models = objects.models();
  Catalogues& catalogues = objects.catalogues();
  RunState& run = objects.run();
  ThreadPool& pool = objects.pool();
  WorkerThreads& threads = objects.threads();
  RentalContext& context = objects.context();
};

class User {
 public:
  User(const ChaosConfig& config, Rig& rig, Observations& seen)
      : rig_(rig), seen_(seen), random_(config.seed) {}

  void Act(ChaosFigures& figures) {
    const int roll = Draw(0, 99);
    if (roll < 35) {
      ClickPanelTwo(figures);
    } else if (roll < 70) {
      ClickPanelOne(figures);
    } else if (roll < 92) {
      RowCommand(figures);
    } else {
      ReleaseAll(figures);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(Draw(20, 200)));
  }

  // The failure counter of the panel-one runs that the monitor reset, plus the current one.
  int FailureTotal() const { return failureBefore_ + rig_.run.failureCount.load(); }

 private:
  int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void ClickPanelTwo(ChaosFigures& figures) {
    rig_.models.tab.SetCurrent(kTabPanelTwo);
    rig_.models.two.count.SetText(std::to_string(Draw(1, 5)));
    OnPanelTwoGetNumbers(rig_.context);
    ++figures.panelTwoClicks;
  }

  void ClickPanelOne(ChaosFigures& figures) {
    // Now and then the user moves to another channel and searches its projects. Numbers still live on
    // the old channel are then released under the new one (the release reads the channel chosen now).
    if (Draw(0, 9) == 0) {
      rig_.models.one.platform.Select(Draw(0, 3));
      PanelOneProjectSearch(rig_.context);
      rig_.models.one.project.Select(1);
    }
    // Now and then the user waits for every number to end, so that pool runs start too.
    if (Draw(0, 2) == 0) {
      rig_.threads.WaitAllEnded(60s);
    }
    const bool poolBusy = rig_.pool.BusyThreadCount() != 0;
    // A pool run resets the failure counter: start one only when no task can count a failure meanwhile,
    // so that the count of the ended runs is known exactly. A click while the pool is busy starts nothing.
    if (poolBusy || rig_.threads.Running() == 0) {
      const int count = Draw(2, 8);
      rig_.models.one.count.SetText(std::to_string(count));
      const int before = rig_.run.failureCount.load();
      OnPanelOneGetNumbers(rig_.context);
      if (!poolBusy) {
        failureBefore_ += before;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (rig_.run.failureCount.load() != 0 && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(1ms);
        }
      }
    } else {
      rig_.models.one.count.SetText("1");
      OnPanelOneGetNumbers(rig_.context);
    }
    ++figures.panelOneClicks;
  }

  void RowCommand(ChaosFigures& figures) {
    const bool panelTwo = Draw(0, 1) == 1;
    rig_.models.tab.SetCurrent(panelTwo ? kTabPanelTwo : kTabPanelOne);
    NumberListModel& list = panelTwo ? rig_.models.two.list : rig_.models.one.list;
    const int rows = list.RowCount();
    if (rows == 0) {
      return;
    }
    const int row = Draw(0, rows - 1);
    list.SetSelection(row, {row});
    switch (Draw(0, 3)) {
      case 0:
        BlacklistCurrentRow(rig_.context);
        break;
      case 1:
        ReleaseCurrentRow(rig_.context);
        break;
      case 2:
        CopyCode(rig_.context);
        break;
      default:
        BlacklistRow(rig_.context, panelTwo ? Panel::kTwo : Panel::kOne);
        break;
    }
    ++figures.rowCommands;
  }

  void ReleaseAll(ChaosFigures& figures) {
    const bool panelTwo = Draw(0, 1) == 1;
    seen_.Look(rig_.models);
    OnReleaseAll(rig_.context, panelTwo ? Panel::kTwo : Panel::kOne);
    ++figures.releaseAlls;
  }

  Rig& rig_;
  Observations& seen_;
  std::mt19937_64 random_;
  int failureBefore_ = 0;
};

// The demo data with an account rich enough for every number of the run.
std::string RichDataFile() {
  std::string data = ReadDemoData();
  if (!MakeDemoAccountRich(data)) {
    return {};
  }
  const auto file =
      std::filesystem::temp_directory_path() / ("jiema-chaos-data-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file, std::ios::binary) << data;
  return file.string();
}

bool StartService(const ChaosConfig& config, sim::Simulator& simulator) {
  sim::Options options;
  options.seed = config.seed;
  options.dataFile = config.dataFile.empty() ? RichDataFile() : config.dataFile;
  options.sms.kind = sim::SmsSchedule::Kind::kRandomRange;
  options.sms.minMs = config.smsMinMs;
  options.sms.maxMs = config.smsMaxMs;
  options.faults = Faults(config);
  options.requestLogLimit = 1000000;
  options.https = config.https && !config.nginx;
  // Kept connections: an idle time-out longer than the client's reuse window, as common servers have.
  options.keepAliveTimeoutS = 5;
  if (!simulator.Start(options)) {
    return false;
  }
  if (options.https) {
    const auto pem =
        std::filesystem::temp_directory_path() / ("jiema-chaos-ca-" + std::to_string(::getpid()) + ".pem");
    std::ofstream(pem, std::ios::binary) << simulator.CertificatePem();
    const bool trusted = platform::SetAdditionalTrustedCaFile(pem.string());
    std::filesystem::remove(pem);
    return trusted;
  }
  return true;
}

}  // namespace

ChaosFigures RunChaos(const ChaosConfig& config, std::ostream* progress) {
  ChaosFigures figures;
  const auto started = std::chrono::steady_clock::now();
  sim::Simulator simulator;
  if (!StartService(config, simulator)) {
    figures.problems.push_back("the simulated service did not start: " + simulator.LastError());
    return figures;
  }
  test::NginxProxy front;
  std::string frontError;
  if (config.nginx && !StartFront(config, simulator.Port(), front, frontError)) {
    figures.problems.push_back("nginx did not start: " + frontError);
    return figures;
  }
  const std::string base = config.nginx   ? front.BaseUrl()
                           : config.https ? "https://127.0.0.1:" + std::to_string(simulator.HttpsPort())
                                          : "http://127.0.0.1:" + std::to_string(simulator.Port());
  std::string token;
  // Logins are not faulted; a few attempts ride out nothing but a loaded machine.
  for (int attempt = 0; attempt < 3 && token.empty(); ++attempt) {
    token = TextBetween(
        ReplyText(HttpObjectFetch(base + "/api/auth/login", kHttpPost, "username=demo&password=demo123")),
        "token\":\"", "\"");
  }
  if (token.empty()) {
    figures.problems.push_back("login to the simulated service failed");
    return figures;
  }

  HttpRoutines routines = SystemHttpRoutines();
  routines.objectFetch = [fetch = routines.objectFetch,
                          seconds = config.requestTimeoutS](const HttpObjectFetchArgs& args) {
    HttpObjectFetchArgs shorter = args;
    shorter.timeoutSeconds = seconds;
    return fetch(shorter);
  };
  NumberApiClient client(
      base, [&token] { return token; }, routines);
  ApiNumberRequests api(client);
  RecordingRequests requests(api);
  // The client's journal, as the window keeps it: every number and its end, read back after the exit.
  char journalFolder[] = "/tmp/jiema-chaos-journalXXXXXX";
  if (mkdtemp(journalFolder) == nullptr) {
    figures.problems.push_back("no folder for the journal");
    return figures;
  }
  ApiCatalogueRequests catalogue(
      base, [&token] { return token; }, routines);
  auto rig = std::make_unique<Rig>(requests, catalogue, journalFolder, config.timeScale);
  rig->core.BeginRun("demo@jiema.test");
  Observations seen;

  rig->models.one.platform.Select(0);
  PanelOneProjectSearch(rig->context);
  rig->models.one.project.Select(1);
  OnTabChanged(rig->context, kTabPanelTwo);
  rig->threads.WaitAllEnded(30s);
  rig->models.two.project.Select(0);
  rig->models.one.pollCount.SetText(std::to_string(config.pollCount));
  rig->models.two.pollCount.SetText(std::to_string(config.pollCount));
  if (rig->models.one.project.Count() < 2 || rig->models.two.project.Count() < 1) {
    figures.problems.push_back("the catalogues did not load");
    return figures;
  }

  User user(config, *rig, seen);
  while (requests.RentCalls() < config.numbers) {
    if (rig->threads.Running() >= config.maxRunning) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    user.Act(figures);
    if (progress && figures.panelOneClicks + figures.panelTwoClicks > 0 && requests.RentCalls() % 50 == 0) {
      *progress << "  rent requests: " << requests.RentCalls()
                << ", tasks running: " << rig->threads.Running() << "\n";
    }
  }
  // Every task runs to its end (SMS, time-out, command, stop flag); then the window closes.
  for (int round = 0; round < 3; ++round) {
    rig->threads.WaitAllEnded(120s);
    std::this_thread::sleep_for(100ms);
  }
  seen.Look(rig->models);
  figures.failureCount = user.FailureTotal();
  seen.LookAtExit(rig->models);
  const bool closed = rig->core.Close(60s);  // the clean exit is journaled as the window records it
  if (!closed) {
    figures.problems.push_back("some task did not end when the window closed");
  }
  figures.rentRequests = requests.RentCalls();
  figures.pollRequests = requests.PollCalls();
  CheckLedger(simulator.Ledger(), simulator.RequestLog(), requests, rig->releases, seen, figures);
  if (config.nginx) {
    // nginx logs a request when it is done with it; it is done with all once it has closed every
    // connection (the idle ones after its keepalive time-out).
    (void)front.WaitUntilConnectionsClosed(10000);
    CheckFrontLog(front.Logged(), simulator.RequestLog(), requests, figures);
  }
  if (closed) {
    rig->core.journal().writer().Flush();
    CheckHistory(rig->core.journal().History({}), figures);
    rig.reset();
    std::filesystem::remove_all(journalFolder);
  } else {
    // The objects must stay alive for the task that still runs.
    (void)rig.release();
  }
  simulator.Stop();
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return figures;
}

}  // namespace jiema::chaos
