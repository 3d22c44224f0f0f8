// The history of 100,000 rentals: opening the journal and reading every rental newest first (what the
// tab "历史记录" does when it is chosen; its list is virtual, so nothing more is drawn), and filtering by
// part of a number. Goals: open <= 200 ms, filter by phone <= 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "journal/journal_session.h"
#include "journal/journal_store.h"

namespace {

constexpr int kRentals = 100000;

// A journal of kRentals rentals in a temporary folder, made once for every benchmark.
class BigJournal {
 public:
  BigJournal() {
    char folder[] = "/tmp/journal_benchXXXXXX";
    if (mkdtemp(folder) == nullptr) {
      std::abort();
    }
    folder_ = folder;
    jiema::journal::JournalStore store;
    if (!store.Open((folder_ / jiema::journal::JournalFileName()).string())) {
      std::abort();
    }
    store.Begin();
    const auto run = store.BeginRun("demo@jiema.test", 0);
    for (int i = 0; i < kRentals; ++i) {
      jiema::RentRecord record;
      record.panel = i % 3 == 0 ? 2 : 1;
      record.platformId = record.panel == 2 ? 3 : 10;
      record.projectId = std::to_string(1000 + i % 50);
      record.projectName = i % 2 == 0 ? "微信" : "支付宝";
      record.price = "1.5";
      record.country = record.panel == 2 ? "GB" : "hk";
      record.phone = (record.panel == 2 ? "+4477" : "852") + std::to_string(60000000 + i * 7);
      record.orderId = std::to_string(100000 + i);
      store.AddRental(run, "demo@jiema.test", record);
      if (i % 4 != 0) {
        const std::string code = std::to_string(100000 + i % 900000);
        store.MessageArrived("demo@jiema.test", record.phone, record.orderId, code,
                             "【微信】您的验证码是" + code + "，5分钟内有效，请勿泄露。");
      }
    }
    store.EndRun(run);
    store.Commit();
  }
  ~BigJournal() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

BigJournal& Journal() {
  static BigJournal journal;
  return journal;
}

void BM_HistoryOpen100k(benchmark::State& state) {
  for (auto _ : state) {
    jiema::journal::JournalSession session(Journal().folder());
    auto rows = session.History({});
    if (rows.size() != kRentals) {
      state.SkipWithError("not every rental was read");
    }
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_HistoryOpen100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryFilterByPhone100k(benchmark::State& state) {
  jiema::journal::JournalSession session(Journal().folder());
  jiema::journal::HistoryFilter filter;
  filter.phone = "6000070";  // a handful of numbers
  for (auto _ : state) {
    auto rows = session.History(filter);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_HistoryFilterByPhone100k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
