#include "concurrency/ui_event_pump.h"

#include <thread>

namespace jiema {
namespace {

thread_local UiEventPump* t_pump = nullptr;

}  // namespace

void SetThreadUiEventPump(UiEventPump* pump) {
  t_pump = pump;
}

UiEventPump* ThreadUiEventPump() {
  return t_pump;
}

void ProcessPendingUiEvents() {
  if (t_pump != nullptr) {
    t_pump->ProcessPending();
  }
}

void WaitUntilPumping(std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return;
    }
    if (t_pump == nullptr) {
      // Loop rather than trust one sleep: MinGW's sleep_until rounds to Sleep()'s granularity and
      // can wake a little before the deadline.
      std::this_thread::sleep_until(deadline);
      continue;
    }
    t_pump->ProcessPending();
    const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left > milliseconds(0)) {
      t_pump->WaitForEvent(left);
    }
  }
}

}  // namespace jiema
