#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace jiema {

// Tells a user interface that some panel model changed, without making the writer wait for it.
//
// Every model operation that changes what a window would draw bumps the feed once. A UI either polls
// `Version()` on a timer or installs a listener that schedules one batched redraw; the listener runs on
// the writing thread, so it must only post, never draw.
class ChangeFeed {
 public:
  ChangeFeed() = default;
  ChangeFeed(const ChangeFeed&) = delete;
  ChangeFeed& operator=(const ChangeFeed&) = delete;

  // Installs the listener; do this before any worker writes the models (it is not swapped under load).
  void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

  void Bump() {
    version_.fetch_add(1, std::memory_order_acq_rel);
    if (listener_) {
      listener_();
    }
  }

  std::uint64_t Version() const { return version_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::uint64_t> version_{0};
  std::function<void()> listener_;
};

}  // namespace jiema
