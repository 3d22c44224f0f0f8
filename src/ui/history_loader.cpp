#include "ui/history_loader.h"

namespace jiema::ui {

HistoryLoader::HistoryLoader(std::string utf8Path, Done done)
    : path_(std::move(utf8Path)), done_(std::move(done)), thread_([this] { Loop(); }) {}

HistoryLoader::~HistoryLoader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HistoryLoader::Load(std::uint64_t number, journal::HistoryFilter filter) {
  {
    std::lock_guard lock(mutex_);
    next_.emplace(number, std::move(filter));
  }
  changed_.notify_all();
}

void HistoryLoader::Loop() {
  journal::JournalStore store;  // opened on the first query: the window shows before the file is read
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || next_.has_value(); });
    if (stopping_) {
      return;
    }
    auto [number, filter] = std::move(*next_);
    next_.reset();
    lock.unlock();
    if (!store.IsOpen() && !path_.empty()) {
      store.Open(path_);
    }
    done_(number, store.HistoryIds(filter));
    lock.lock();
  }
}

}  // namespace jiema::ui
