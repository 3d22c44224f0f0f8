// Tiny-task throughput and submit-to-start latency of ThreadPool beside boost::asio::thread_pool,
// both doing the same work with the same number of threads in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstdint>

#include "concurrency/thread_pool.h"

namespace {

constexpr int kBatch = 10000;

// Shared by all benchmarks here: a count of finished tasks in the throughput runs, a started flag
// in the latency runs. Each iteration resets it before submitting.
std::atomic<int> gDone{0};
std::atomic<std::int64_t> gStartedAt{0};

// Uses the steady clock, so a time taken in a pool thread can be subtracted from one taken in the
// submitter without clock adjustments spoiling it.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The tiny task: count itself; the last of a batch wakes the submitter.
void CountTask(int batch, int) {
  // fetch_add returns the old value, so only the task that sees 9999 in a batch of 10000 notifies;
  // the others skip the cost of a wake-up.
  if (gDone.fetch_add(1, std::memory_order_acq_rel) + 1 == batch) {
    gDone.notify_one();
  }
}

void MarkStart(int, int) {
  // The time must be stored before gDone: a waiter that sees gDone at 1 through its acquire load
  // then also sees this time.
  gStartedAt.store(NowNs(), std::memory_order_release);
  gDone.store(1, std::memory_order_release);
  gDone.notify_one();
}

void WaitForCount(int count) {
  for (int seen = gDone.load(std::memory_order_acquire); seen < count;
       seen = gDone.load(std::memory_order_acquire)) {
    // Blocks only while the count still equals seen, so a notification sent just before the call
    // is not lost. The loop rereads because the count may have moved but still be short of the
    // target.
    gDone.wait(seen, std::memory_order_acquire);
  }
}

void BM_Throughput_ThreadPool(benchmark::State& state) {
  jiema::ThreadPool pool;
  const int threads = static_cast<int>(state.range(0));
  if (!pool.Create(threads, threads)) {
    state.SkipWithError("Create failed");
    return;
  }
  for (auto _ : state) {
    // The previous wait saw the full count, so no older task can still add to this one.
    gDone.store(0);
    for (int i = 0; i < kBatch; ++i) {
      pool.Submit(&CountTask, kBatch);
    }
    WaitForCount(kBatch);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  pool.Close(0);
}

void BM_Throughput_AsioThreadPool(benchmark::State& state) {
  boost::asio::thread_pool pool(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    gDone.store(0);
    for (int i = 0; i < kBatch; ++i) {
      boost::asio::post(pool, [] { CountTask(kBatch, 0); });
    }
    WaitForCount(kBatch);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  pool.join();
}

// Submit-to-start latency: one task into an idle pool, timed from just before the submit until the
// task begins.
template <typename Submit>
void MeasureLatency(benchmark::State& state, Submit submit) {
  for (auto _ : state) {
    gDone.store(0);
    const std::int64_t submitted = NowNs();
    submit();
    WaitForCount(1);
    const auto started = gStartedAt.load(std::memory_order_acquire);
    // Manual time is in seconds: 2500 ns becomes 0.0000025. The submitter's own wake-up is left
    // out because the end time was taken inside the task.
    state.SetIterationTime(static_cast<double>(started - submitted) / 1e9);
  }
}

void BM_Latency_ThreadPool(benchmark::State& state) {
  jiema::ThreadPool pool;
  const int threads = static_cast<int>(state.range(0));
  if (!pool.Create(threads, threads)) {
    state.SkipWithError("Create failed");
    return;
  }
  MeasureLatency(state, [&] { pool.Submit(&MarkStart); });
  pool.Close(0);
}

void BM_Latency_AsioThreadPool(benchmark::State& state) {
  boost::asio::thread_pool pool(static_cast<std::size_t>(state.range(0)));
  MeasureLatency(state, [&] { boost::asio::post(pool, [] { MarkStart(0, 0); }); });
  pool.join();
}

// Real time is used because the tasks run in pool threads, whose work the submitting thread's CPU
// time would miss.
BENCHMARK(BM_Throughput_ThreadPool)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Throughput_AsioThreadPool)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latency_ThreadPool)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Latency_AsioThreadPool)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
