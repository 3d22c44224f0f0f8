#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "journal/journal_store.h"

namespace jiema::ui {

// What became of an export to CSV.
enum class ExportOutcome { kWritten, kUnwritable };

// Looks up which rentals a history query shows (their ids, newest first) and writes the exports to CSV
// on a thread of its own with a connection of its own, so that the window thread never waits for a
// look through the whole journal nor for the rows of a long history. Only the latest query counts: one
// asked for while another runs replaces any that still waits.
class HistoryLoader {
 public:
  // Called on the loader's thread with the query's number and its ids.
  using Done = std::function<void(std::uint64_t, std::vector<std::int64_t>)>;
  // Called on the loader's thread when an export ended, with the number of rows written.
  using Exported = std::function<void(ExportOutcome, std::size_t)>;

  HistoryLoader(std::string utf8Path, Done done);
  // Waits for the query under way and gives up an export under way between two pages of rows, leaving
  // its file untouched (the rest are dropped, and their callbacks never called).
  ~HistoryLoader();
  HistoryLoader(const HistoryLoader&) = delete;
  HistoryLoader& operator=(const HistoryLoader&) = delete;

  void Load(std::uint64_t number, journal::HistoryFilter filter);
  // Writes the rentals `ids` (in that order) to `file` as the history's CSV, replacing it. One export
  // at a time: the caller waits for `exported` before it asks for the next.
  void Export(std::vector<std::int64_t> ids, std::filesystem::path file, Exported exported);

 private:
  struct ExportJob {
    std::vector<std::int64_t> ids;
    std::filesystem::path file;
    Exported exported;
  };

  void Loop();
  void RunExport(const journal::JournalStore& store, const ExportJob& job);
  bool Stopping();

  const std::string path_;
  const Done done_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::pair<std::uint64_t, journal::HistoryFilter>> next_;
  std::optional<ExportJob> export_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace jiema::ui
