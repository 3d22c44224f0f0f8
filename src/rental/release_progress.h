#pragma once

#include <atomic>

namespace jiema {

// How far a release of many numbers has come, written by the releasing thread and read by a window
// that shows it (any thread, any time). `Total` is the count of numbers the release gives back: while
// the run's tasks are still ending it is the count the list holds now (a rent coming back may still add
// one), and once the list is emptied it is the count of releases sent. `Done` counts the releases whose
// first request has returned, answered or not (an unanswered one goes on being retried off the count).
class ReleaseProgress {
 public:
  int Total() const { return total_.load(std::memory_order_acquire); }
  int Done() const { return done_.load(std::memory_order_acquire); }

  void SetTotal(int total) { total_.store(total, std::memory_order_release); }
  void CountOne() { done_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  std::atomic<int> total_{0};
  std::atomic<int> done_{0};
};

}  // namespace jiema
