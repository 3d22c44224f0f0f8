#include "concurrency/ui_event_pump.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

namespace jiema {
namespace {

thread_local UiEventPump* tPump = nullptr;

}  // namespace

void SetThreadUiEventPump(UiEventPump* pump) {
  tPump = pump;
}

UiEventPump* ThreadUiEventPump() {
  return tPump;
}

void ProcessPendingUiEvents() {
  if (tPump != nullptr) {
    tPump->ProcessPending();
  }
}

void PumpBetweenItems() {
  for (int i = 0; i < 3; ++i) {
    ProcessPendingUiEvents();
  }
}

void WaitUntilPumping(std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return;
    }
    if (tPump == nullptr) {
      // Loop rather than trust one sleep: MinGW's sleep_until rounds to Sleep()'s granularity and
      // can wake a little before the deadline.
      std::this_thread::sleep_until(deadline);
      continue;
    }
    tPump->ProcessPending();
    const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left > milliseconds(0)) {
      tPump->WaitForEvent(left);
    }
  }
}

void RunWhilePumping(const std::function<void()>& work) {
  using std::chrono::milliseconds;
  UiEventPump* pump = tPump;
  if (pump == nullptr) {
    work();
    return;
  }
  std::atomic<bool> done{false};
  std::thread helper;
  try {
    helper = std::thread([&work, &done] {
      work();
      done.store(true);
    });
  } catch (const std::system_error&) {
    work();
    return;
  }
  while (!done.load()) {
    pump->ProcessPending();
    if (!done.load()) {
      pump->WaitForEvent(milliseconds(10));
    }
  }
  helper.join();
}

bool DelayWithEvents(int amount, long long unit) {
  double perUnit = static_cast<double>(unit);
  if (unit == 0)
    perUnit = 1;
  if (unit == 1)
    perUnit = 1000;
  if (unit == 2)
    perUnit = 60000;
  if (unit == 3)
    perUnit = 3600000;
  // The wait is counted in 100 ns ticks like a waitable timer's due time; a due time that is not
  // positive has already passed. Waits beyond a century are cut to one (a time_point must not overflow).
  const double ticks = std::trunc(static_cast<double>(amount) * perUnit * 10000.0);
  constexpr double kCentury = 100.0 * 365 * 24 * 3600 * 1e7;
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          Ticks(static_cast<long long>(std::isnan(ticks) ? 0 : std::clamp(ticks, 0.0, kCentury))));
  WaitUntilPumping(deadline);
  return true;
}

}  // namespace jiema
