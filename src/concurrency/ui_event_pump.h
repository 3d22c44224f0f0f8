#pragma once

#include <chrono>
#include <functional>

namespace jiema {

// The per-thread hook through which core waits keep a user interface alive.
//
// A thread that runs a UI event loop (the window thread) installs a pump for itself. Waits that must
// keep the window responsive (DelayWithEvents, pool and thread waits that "pump messages") ask the
// calling thread's pump to process what is queued; on a thread without a pump they are plain waits.
// The core never learns which toolkit is behind the pump.
class UiEventPump {
 public:
  virtual ~UiEventPump() = default;

  // Handles every event already queued for this thread, then returns.
  virtual void ProcessPending() = 0;

  // Blocks until an event is queued for this thread or `limit` has passed, whichever comes first.
  // Returning early without an event is allowed (the callers loop on their own deadline).
  virtual void WaitForEvent(std::chrono::milliseconds limit) = 0;
};

// Installs `pump` for the calling thread (nullptr removes it). The pump must outlive its installation.
void SetThreadUiEventPump(UiEventPump* pump);

// The calling thread's pump, or nullptr when the thread runs no UI loop.
UiEventPump* ThreadUiEventPump();

// Installs a pump for the lifetime of a scope and restores the previous one after it.
class ScopedUiEventPump {
 public:
  explicit ScopedUiEventPump(UiEventPump* pump) : previous_(ThreadUiEventPump()) {
    SetThreadUiEventPump(pump);
  }
  ~ScopedUiEventPump() { SetThreadUiEventPump(previous_); }
  ScopedUiEventPump(const ScopedUiEventPump&) = delete;
  ScopedUiEventPump& operator=(const ScopedUiEventPump&) = delete;

 private:
  UiEventPump* previous_;
};

// Processes the calling thread's pending UI events once; does nothing on a thread without a pump.
void ProcessPendingUiEvents();

// What a reader of a list does after each item (TextBetweenAll's afterEachItem): processes the
// calling thread's pending UI events three times.
void PumpBetweenItems();

// Waits until `deadline` on a monotonic clock, processing the calling thread's UI events meanwhile
// when it has a pump; a plain sleep otherwise.
void WaitUntilPumping(std::chrono::steady_clock::time_point deadline);

// Runs `work` to its end while the calling thread's UI events keep being processed: on a thread with a
// pump, `work` runs on a helper thread and this thread pumps until it has ended (its own waits and
// requests must not hold the window); on any other thread, or when no helper thread can be started,
// `work` simply runs here. `work` must not need the calling thread.
void RunWhilePumping(const std::function<void()>& work);

// Waits `amount` units (unit 0: ms, 1: s, 2: min, 3: h, other: that many ms per unit) while the
// calling thread's UI events keep being processed (a plain wait on a thread without a pump). Always
// returns true.
bool DelayWithEvents(int amount, long long unit = 0);

}  // namespace jiema
