#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "journal/journal_store.h"

namespace jiema::ui {

// Looks up which rentals a history query shows (their ids, newest first) on a thread of its own with
// a connection of its own, so that the window thread never waits for a look through the whole journal.
// Only the latest query counts: one asked for while another runs replaces any that still waits.
class HistoryLoader {
 public:
  // Called on the loader's thread with the query's number and its ids.
  using Done = std::function<void(std::uint64_t, std::vector<std::int64_t>)>;

  HistoryLoader(std::string utf8Path, Done done);
  // Waits for the query under way (the rest are dropped).
  ~HistoryLoader();
  HistoryLoader(const HistoryLoader&) = delete;
  HistoryLoader& operator=(const HistoryLoader&) = delete;

  void Load(std::uint64_t number, journal::HistoryFilter filter);

 private:
  void Loop();

  const std::string path_;
  const Done done_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::pair<std::uint64_t, journal::HistoryFilter>> next_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace jiema::ui
