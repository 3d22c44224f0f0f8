// The history of 100,000 rentals as the tab "历史记录" shows it: opening the journal, looking up the ids
// of every rental newest first (the loader's thread) and reading the first screenful (the window
// thread: one page); filtering by part of a number the same way; and the window thread's one wait, a
// page read anywhere in the list (a scroll bar dragged). Goals: open <= 200 ms, filter by phone <= 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "big_journal.h"
#include "journal/history_pages.h"
#include "journal/journal_session.h"
#include "journal/journal_store.h"

namespace {

constexpr int kRentals = 100000;

// Made once for every benchmark.
jiema::bench::BigJournal& Journal() {
  static jiema::bench::BigJournal journal(kRentals);
  return journal;
}

constexpr std::size_t kScreenRows = 30;

// What the list draws first: the rows of one screen.
void DrawFirstScreen(jiema::journal::HistoryPages& pages, benchmark::State& state) {
  for (std::size_t i = 0; i < kScreenRows && i < pages.Count(); ++i) {
    if (pages.Row(i) == nullptr) {
      state.SkipWithError("a row of the first screen is missing");
    }
  }
}

std::string File() {
  return Journal().File();
}

void BM_HistoryOpen100k(benchmark::State& state) {
  const std::string file = File();
  for (auto _ : state) {
    jiema::journal::JournalStore store;
    if (!store.Open(file)) {
      state.SkipWithError("the journal did not open");
    }
    jiema::journal::HistoryPages pages(store);
    pages.Show(store.HistoryIds({}));
    if (pages.Count() != kRentals) {
      state.SkipWithError("not every rental was listed");
    }
    DrawFirstScreen(pages, state);
  }
}
BENCHMARK(BM_HistoryOpen100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryFilterByPhone100k(benchmark::State& state) {
  jiema::journal::JournalStore store;
  store.Open(File());
  jiema::journal::HistoryFilter filter;
  filter.phone = "6000070";  // a handful of numbers
  for (auto _ : state) {
    jiema::journal::HistoryPages pages(store);
    pages.Show(store.HistoryIds(filter));
    if (pages.Count() == 0) {
      state.SkipWithError("the filter found nothing");
    }
    DrawFirstScreen(pages, state);
  }
}
BENCHMARK(BM_HistoryFilterByPhone100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryPageAnywhere100k(benchmark::State& state) {
  jiema::journal::JournalStore store;
  store.Open(File());
  jiema::journal::HistoryPages pages(store);
  pages.Show(store.HistoryIds({}));
  std::size_t index = 0;
  for (auto _ : state) {
    // A new page every time, spread over the whole list: never one the cache holds.
    index = (index + 37 * jiema::journal::HistoryPages::kPageRows + 11) % kRentals;
    benchmark::DoNotOptimize(pages.Row(index));
  }
}
BENCHMARK(BM_HistoryPageAnywhere100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The journal's own cost at 1,000 numbers on panel two: one iteration is one round of polls (each
// number polled once, what 3 s of the poll wait bring), reported as the tasks report them, and
// committed in the batches the writer makes of them (100 ms of polls: 1,000 / 30 per commit). The
// process's CPU (the callers' and the writer thread's, the disk flushes' system time included) per
// iteration over 3 s is the share of one CPU the journal adds.
void BM_JournalPollRound1000(benchmark::State& state) {
  char folder[] = "/tmp/journal_benchXXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::abort();
  }
  {
    jiema::journal::JournalSession session(folder);
    session.BeginRun("demo@jiema.test");
    constexpr int kNumbers = 1000;
    std::vector<std::string> phones;
    for (int i = 0; i < kNumbers; ++i) {
      jiema::RentRecord record;
      record.panel = 2;
      record.platformId = 3;
      record.projectId = "1001";
      record.price = "1.5";
      record.country = "GB";
      record.phone = "+4477" + std::to_string(60000000 + i);
      record.orderId = std::to_string(100000 + i);
      phones.push_back(record.phone);
      session.writer().NumberRented(record, false);
    }
    session.writer().Flush();
    constexpr int kPerCommit = kNumbers / 30;
    for (auto _ : state) {
      for (int i = 0; i < kNumbers; ++i) {
        session.writer().Polled(phones[static_cast<std::size_t>(i)], std::to_string(100000 + i));
        if (i % kPerCommit == kPerCommit - 1) {
          session.writer().Flush();
        }
      }
      session.writer().Flush();
    }
    session.EndRun();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_JournalPollRound1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
