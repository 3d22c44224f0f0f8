// Release-all and the program's end over a long list: 10,000 rows of which 300 still hold a number,
// against number requests that take a service's round trip to answer each release.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "rental/release_all.h"
#include "rental/rental_lifetime.h"

namespace jiema {
namespace {

constexpr int kRows = 10000;
constexpr int kLive = 300;
constexpr std::chrono::milliseconds kRoundTrip{40};

class AnsweringNumbers : public NumberRequests {
 public:
  std::string GetPhone(std::string_view, int, int, int, std::string_view, std::string_view, std::string_view,
                       std::string_view) override {
    return {};
  }
  std::string GetMessage(std::string_view, std::string_view, int, std::string_view, std::string_view,
                         std::string_view) override {
    return {};
  }
  std::string CancelPhone(std::string_view, std::string_view, int) override {
    std::this_thread::sleep_for(kRoundTrip);
    return R"({"code":200,"message":"ok"})";
  }
  std::string BlackPhone(std::string_view, std::string_view, int) override { return {}; }
};

class NoCatalogues : public CatalogueRequests {
 public:
  std::string ProjectList(int, std::string_view) override { return {}; }
  std::string CountryList(std::string_view) override { return {}; }
};

class SilentUi : public RentalUi {
 public:
  void ShowMessage(const std::string&) override {}
  bool Confirm(const std::string&) override { return true; }
  void SetClipboard(const std::string&) override {}
};

// Rows of a finished long run: most released, timed out or failed already, every 33rd still rented.
void FillPanelOne(RentalObjects& objects) {
  NumberListModel& list = objects.models().one.list;
  int live = 0;
  for (int i = 0; i < kRows; ++i) {
    NumberRowCells cells;
    cells[kColumnPhone] = std::to_string(13800000000LL + i);
    const RowHandle row = list.AppendRow(cells);
    if (i % (kRows / kLive) == 0 && live < kLive) {
      list.SetRental(row, RowRental{"P1", 1});
      ++live;
    }
  }
}

void BM_ReleaseAllOfALongList(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    AnsweringNumbers numbers;
    NoCatalogues catalogues;
    SilentUi ui;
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
