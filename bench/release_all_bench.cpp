// Release-all and the program's end over a long list: 10,000 rows of which 300 still hold a number,
// against number requests that take a service's round trip to answer each release; and the program's
// end given up ("放弃") while the service is unreachable, each release hanging until its time-out.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "app/core_session.h"
#include "journal/journal_session.h"
#include "rental/release_all.h"
#include "rental/release_progress.h"
#include "rental/rental_lifetime.h"
#include "support/quiet_rental.h"

namespace jiema {
namespace {

constexpr int kRows = 10000;
constexpr int kLive = 300;
constexpr std::chrono::milliseconds kRoundTrip{40};
// How long a release meets no answer before its request gives up.
constexpr std::chrono::seconds kTimeOut{60};

class AnsweringNumbers : public testing::UnansweredNumbers {
 public:
  StatusReply Send(const NumberRequest& request) override {
    if (request.op != NumberOp::kCancelPhone) {
      return {};
    }
    std::this_thread::sleep_for(kRoundTrip);
    return TextReply(R"({"code":200,"message":"ok"})");
  }
};

// No service answers: each release hangs until its time-out.
class UnreachableNumbers : public AnsweringNumbers {
 public:
  StatusReply Send(const NumberRequest& request) override {
    if (request.op != NumberOp::kCancelPhone) {
      return {};
    }
    ++underWay;
    std::this_thread::sleep_for(kTimeOut);
    return {};
  }
  std::atomic<int> underWay{0};
};

// Rows of a finished long run: most released, timed out or failed already, every 33rd still rented
// (and journaled as such when a journal is given).
void FillPanelOne(RentalObjects& objects, journal::JournalWriter* journal = nullptr) {
  NumberListModel& list = objects.models().one.list;
  int live = 0;
  for (int i = 0; i < kRows; ++i) {
    NumberRowCells cells;
    cells[kColumnPhone] = std::to_string(13800000000LL + i);
    const RowHandle row = list.AppendRow(cells);
    if (i % (kRows / kLive) == 0 && live < kLive) {
      list.SetRental(row, RowRental{"P1", 1});
      ++live;
      if (journal != nullptr) {
        RentRecord record;
        record.panel = 1;
        record.platformId = 8;
        record.projectId = "P1";
        record.phone = cells[kColumnPhone];
        record.orderId = std::to_string(i);
        journal->NumberRented(record, false);
      }
    }
  }
  if (journal != nullptr) {
    journal->Flush();
  }
}

std::chrono::steady_clock::rep Now() {
  return std::chrono::steady_clock::now().time_since_epoch().count();
}

// The client's end in a child process: the window closes, the releases go out and hang, and once the
// first are under way the user gives up; the process then ends as the client's does. Tells the parent
// the moment of "放弃" (the steady clock is the system's, shared by both processes).
[[noreturn]] void GiveUpTheEnd(const std::filesystem::path& folder, int report) {
  UnreachableNumbers service;
  testing::NoCatalogues catalogues;
  testing::SilentUi ui;
  auto* core = new CoreSession(service, catalogues, ui, folder);  // the process ends around it
  core->BeginRun("bench");
  FillPanelOne(core->rental(), &core->journal().writer());
  auto* progress = new ReleaseProgress;
  new std::thread([core, progress] { CloseRental(core->context(), std::chrono::seconds(60), progress); });
  while (service.underWay.load() < 8) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the user reads the window first
  const auto gaveUp = Now();
  if (write(report, &gaveUp, sizeof gaveUp) != static_cast<ssize_t>(sizeof gaveUp)) {
    std::_Exit(3);
  }
  // What "放弃" does in the client.
  core->Abandon();
  std::_Exit(0);
}

void BM_GiveUpTheEndWithTheServiceUnreachable(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("jiema-release-bench-" + std::to_string(getpid()));
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      GiveUpTheEnd(folder, fds[1]);
    }
    close(fds[1]);
    std::chrono::steady_clock::rep gaveUp = 0;
    const bool told = read(fds[0], &gaveUp, sizeof gaveUp) == static_cast<ssize_t>(sizeof gaveUp);
    int status = 0;
    waitpid(child, &status, 0);
    const auto ended = Now();
    close(fds[0]);
    if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the child did not give up as planned");
      break;
    }
    const std::chrono::steady_clock::duration took(ended - gaveUp);
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  std::filesystem::remove_all(folder);
  state.SetLabel("from 放弃 to the program's end");
}
BENCHMARK(BM_GiveUpTheEndWithTheServiceUnreachable)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_ReleaseAllOfALongList(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    AnsweringNumbers numbers;
    testing::NoCatalogues catalogues;
    testing::SilentUi ui;
    RentalObjects objects(numbers, catalogues, ui);
    FillPanelOne(objects);
    state.ResumeTiming();
    if (state.range(0) == 0) {
      ReleaseAllRows(objects.context(), Panel::kOne);
    } else {
      CloseRental(objects.context(), std::chrono::seconds(60));
    }
  }
  state.SetLabel(state.range(0) == 0 ? "release-all" : "exit");
}
BENCHMARK(BM_ReleaseAllOfALongList)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace jiema

BENCHMARK_MAIN();
