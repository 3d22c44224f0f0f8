// rent: a panel's acquisition run (or the run for one given number) with the number list shown live.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "catalogue_choice.h"
#include "commands.h"
#include "concurrency/thread_object.h"
#include "live_view.h"
#include "output.h"
#include "platform/console.h"
#include "rental/catalogue_search.h"
#include "rental/panel_one_run.h"
#include "rental/panel_one_task.h"
#include "rental/panel_two_task.h"
#include "window/main_window_handlers.h"
#include "window/rent_count.h"

namespace jiema::cli {
namespace {

constexpr int kMaxCount = 1000;
constexpr int kMaxPolls = 1000000;
constexpr int kMaxIndex = 1000000;
// How often the loop looks at the run when nothing changed (a task's end changes no model).
constexpr std::chrono::milliseconds kLookInterval{200};

struct RentOptions {
  PanelChoice panel;
  int project = 0;
  int count = 1;
  int polls = 100;
  bool virtualCard = false;
  std::optional<std::string> phone;  // UTF-8
  std::string country;               // UTF-8; empty: any country
};

bool ReadRentOptions(const ParsedCommand& command, RentOptions& options, std::string& error) {
  if (!ReadPanelChoice(command, options.panel, error)) {
    return false;
  }
  const bool one = options.panel.panel == Panel::kOne;
  for (const char* option : {"virtual", "phone"}) {
    if (!one && command.Has(option)) {
      error = std::string("--") + option + " is for panel one only";
      return false;
    }
  }
  if (one && command.Has("country")) {
    error = "--country is for panel two only";
    return false;
  }
  const auto project = WholeNumber(command.Value("project"), 1, kMaxIndex);
  if (!project) {
    error = "--project must be a project index as 'projects' lists it";
    return false;
  }
  options.project = *project;
  if (command.Has("count")) {
    const auto count = WholeNumber(command.Value("count"), 1, kMaxCount);
    if (!count) {
      error = "--count must be a number from 1 to " + std::to_string(kMaxCount);
      return false;
    }
    options.count = *count;
  }
  if (options.count > kRentCountAskAbove && !command.Has("yes")) {
    error = "--count " + std::to_string(options.count) + " rents that many numbers: add --yes to go on";
    return false;
  }
  if (command.Has("polls")) {
    const auto polls = WholeNumber(command.Value("polls"), 0, kMaxPolls);
    if (!polls) {
      error = "--polls must be a number from 0 to " + std::to_string(kMaxPolls);
      return false;
    }
    options.polls = *polls;
  }
  options.virtualCard = command.Has("virtual");
  if (command.Has("phone")) {
    if (options.count != 1) {
      error = "--phone rents that one number: --count cannot be used with it";
      return false;
    }
    options.phone = command.Value("phone");
  }
  options.country = command.Value("country");
  return true;
}

// What wakes the display loop: a model change or an interrupt. Static, since the interrupt watcher
// may call it until the process ends.
struct Wakeup {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<int> interrupts{0};
  std::atomic<bool> renting{false};  // from the start of the run: an interrupt releases
  std::uint64_t events = 0;

  void Notify() {
    std::lock_guard lock(mutex);
    ++events;
    changed.notify_all();
  }
};

Wakeup& TheWakeup() {
  static Wakeup* wakeup = new Wakeup;  // never destroyed: the watcher thread outlives main
  return *wakeup;
}

void OnInterrupt() {
  Wakeup& wakeup = TheWakeup();
  if (!wakeup.renting.load()) {
    WriteErr("jiema-cli: interrupted\n");  // nothing rented yet: nothing to give back
    std::_Exit(kExitError);
  }
  if (wakeup.interrupts.fetch_add(1) > 0) {
    WriteErr("jiema-cli: interrupted again: ending without waiting for the release\n");
    std::_Exit(kExitError);
  }
  wakeup.Notify();
}

bool Interrupted() {
  return TheWakeup().interrupts.load() > 0;
}

// Puts the options into the panel's controls: project, country, card type, count, poll count.
bool PreparePanel(RentalSession& session, const RentOptions& options, std::string& error) {
  if (!SearchProjects(session, options.panel, error)) {
    return false;
  }
  if (!ChooseProject(session, options.panel.panel, options.project)) {
    error = "no project " + std::to_string(options.project) + " in the catalogue (see 'jiema-cli projects')";
    return false;
  }
  MainModels& models = session.models();
  if (options.panel.panel == Panel::kOne) {
    if (options.virtualCard) {
      OnVirtualCardClicked(session.context());
    }
    models.one.count.SetText(std::to_string(options.count));
    models.one.pollCount.SetText(std::to_string(options.polls));
    if (options.phone) {
      models.one.specifiedPhone.SetText(Local(*options.phone));
    }
    return true;
  }
  if (!SearchCountries(session, "", error)) {
    return false;
  }
  if (!ChooseCountry(session, options.country)) {
    error = "no country with the code '" + options.country + "' (see 'jiema-cli countries')";
    return false;
  }
  models.two.count.SetText(std::to_string(options.count));
  models.two.pollCount.SetText(std::to_string(options.polls));
  return true;
}

// The click on "取号" (or "获取指定号码", which runs on a thread of its own here so that this thread
// stays free to draw).
bool StartRun(RentalSession& session, const RentOptions& options) {
  RentalContext& context = session.context();
  if (options.panel.panel == Panel::kTwo) {
    OnPanelTwoGetNumbers(context);
  } else if (options.phone) {
    return context.threads.Start([&context] { SpecifiedNumberRun(context); });
  } else {
    OnPanelOneGetNumbers(context);
  }
  return true;
}

bool RunEnded(RentalContext& context) {
  return context.monitor.Wait(0) && context.threads.Running() == 0;
}

ViewMode ChooseMode(bool json) {
  if (json) {
    return ViewMode::kJson;
  }
  return PrepareConsoleOutput() ? ViewMode::kRedraw : ViewMode::kLines;
}

}  // namespace

int RunRent(const ParsedCommand& command) {
  RentOptions options;
  std::string error;
  if (!ReadRentOptions(command, options, error)) {
    ErrorLine(error);
    return kExitError;
  }
  if (!WatchInterrupts(&OnInterrupt)) {
    WriteErr("jiema-cli: Ctrl-C cannot be caught here: it would end the program without releasing\n");
  }
  Client client;
  if (!client.SignInSaved()) {
    return kExitError;
  }
  RentalSession session(client);
  if (!PreparePanel(session, options, error)) {
    ErrorLine(error);
    return kExitError;
  }
  RentalContext& context = session.context();
  Wakeup& wakeup = TheWakeup();
  context.models.feed.SetListener([&wakeup] { wakeup.Notify(); });
  const Panel panel = options.panel.panel;
  NumberListModel& list = ListOf(context.models, panel);
  LiveView view(ChooseMode(command.json), panel, TerminalColumns(), TerminalRows());
  wakeup.renting.store(true);
  if (!StartRun(session, options)) {
    ErrorLine("no thread could be started for the run");
    return kExitError;
  }

  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(wakeup.mutex);
      wakeup.changed.wait_for(lock, kLookInterval, [&] { return wakeup.events != seen || Interrupted(); });
      seen = wakeup.events;
    }
    // Read the end before the list: a task that ends after this look has written its last cell.
    const bool ended = RunEnded(context);
    view.Update(list.Read());
    if (Interrupted() || ended) {
      break;
    }
  }

  const bool interrupted = Interrupted();
  std::vector<NumberListModel::Row> rows = list.Read().rows;
  if (interrupted) {
    WriteErr("jiema-cli: interrupted: releasing the numbers of the list\n");
    const std::size_t before = session.requests().Released().size();
    session.ReleaseAllAndClose(panel);
    const auto released = session.requests().Released();
    for (std::size_t i = before; i < released.size(); ++i) {
      view.Released(released[i].phone, released[i].reply, released[i].answered);
    }
  } else {
    session.EndWithoutRelease();
  }
  const RunOutcome outcome = Outcome(rows);
  int exitCode = kExitOk;
  if (outcome.rows == 0 && !interrupted) {
    exitCode = kExitError;  // not a single number was rented or refused: the run itself failed
  } else if (interrupted || outcome.missed > 0 || outcome.rows < options.count) {
    exitCode = kExitIncomplete;
  }
  view.Finish(outcome, exitCode, interrupted);
  return exitCode;
}

}  // namespace jiema::cli
