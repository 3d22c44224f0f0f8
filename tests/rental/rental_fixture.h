#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"
#include "rental/release_all.h"
#include "rental/rental_context.h"
#include "rental/rental_lifetime.h"
#include "rental/rental_texts.h"

namespace jiema::testing {

// Records what the workflows show the user.
class RecordingUi : public RentalUi {
 public:
  void ShowMessage(const std::string& text) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(text);
  }
  void SetClipboard(const std::string& text) override {
    std::lock_guard lock(mutex_);
    clipboard_ = text;
    ++clipboardWrites_;
  }
  std::vector<std::string> Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::string Clipboard() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
  }
  int ClipboardWrites() const {
    std::lock_guard lock(mutex_);
    return clipboardWrites_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  std::string clipboard_;
  int clipboardWrites_ = 0;
};

// Wakes waiting tests whenever a model changes (or anything else calls Notify).
class Awaiter {
 public:
  void Notify() {
    std::lock_guard lock(mutex_);
    ++events_;
    changed_.notify_all();
  }
  // Waits until `condition` holds, re-testing it after every change; false after `limit`.
  bool Until(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    for (;;) {
      const long long seen = events_;
      lock.unlock();
      if (condition()) {
        return true;
      }
      lock.lock();
      if (!changed_.wait_until(lock, deadline, [&] { return events_ != seen; })) {
        lock.unlock();
        return condition();
      }
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  long long events_ = 0;
};

// A complete set of the rental workflows' objects around given request ports. The poll wait and the
// waits between release attempts are scaled down by `timeScale` (3000 ms / timeScale, ...).
struct RentalRig {
  RentalRig(NumberRequests& numberRequests, CatalogueRequests& catalogueRequests, int timeScale)
      : objects(numberRequests, catalogueRequests, ui) {
    models.feed.SetListener([this] { awaiter.Notify(); });
    context.delay = [this, timeScale](std::chrono::milliseconds amount) {
      return threads.Sleep(amount / timeScale);
    };
    const std::chrono::milliseconds second(1000);
    objects.releases().SetBackOffForTest(
        {second / timeScale, 2 * second / timeScale, 4 * second / timeScale});
  }
  ~RentalRig() { Close(); }

  bool Close() {
    if (closed) {
      return true;
    }
    closed = true;
    return CloseRental(context, std::chrono::seconds(30));
  }

  std::string Cell(NumberListModel& list, int row, int column) { return list.Cell(row, column); }

  RecordingUi ui;
  RentalObjects objects;
  MainModels& models = objects.models();
  Catalogues& catalogues = objects.catalogues();
  RunState& run = objects.run();
  ThreadPool& pool = objects.pool();
  ThreadObject& monitor = objects.monitor();
  WorkerThreads& threads = objects.threads();
  RentalContext& context = objects.context();
  Awaiter awaiter;
  bool closed = false;
};

// Local code-page text of a UTF-8 literal, for expectations.
inline std::string L(std::string_view utf8) {
  return Local(utf8);
}

}  // namespace jiema::testing
