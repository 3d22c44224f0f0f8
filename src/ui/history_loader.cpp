/*
 * Runs history look-ups and CSV exports on one worker thread that owns its own journal connection.
 * Load and Export only fill a one-place slot under the mutex and wake the loop, which empties a
 * slot, releases the lock, does the work and reports through a callback on the worker thread. The
 * destructor sets the stop flag, wakes the loop and joins it.
 */
#include "ui/history_loader.h"

#include <fstream>

#include "journal/history.h"
#include "journal/history_pages.h"

namespace jiema::ui {
namespace {

bool WriteWhole(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a full disk may show only now; the state is therefore
  // tested after the close.
  out.close();
  return !out.fail();
}

}  // namespace

// The thread member is declared last, so the mutex, slots and flag exist before Loop first touches
// them.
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

void HistoryLoader::Export(std::vector<std::int64_t> ids, std::filesystem::path file, Exported exported) {
  {
    std::lock_guard lock(mutex_);
    export_.emplace(ExportJob{std::move(ids), std::move(file), std::move(exported)});
  }
  changed_.notify_all();
}

bool HistoryLoader::Stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void HistoryLoader::Loop() {
  journal::JournalStore store;  // opened on the first query: the window shows before the file is read
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || next_.has_value() || export_.has_value(); });
    if (stopping_) {
      return;
    }
    // A look-up first: it is short and the user watches the list for it.
    std::optional<std::pair<std::uint64_t, journal::HistoryFilter>> query = std::move(next_);
    // A moved-from optional still holds a value; without the reset the wait would return at once
    // and repeat the query.
    next_.reset();
    std::optional<ExportJob> job = query ? std::nullopt : std::move(export_);
    if (job) {
      export_.reset();
    }
    lock.unlock();
    if (!store.IsOpen() && !path_.empty()) {
      store.Open(path_);
    }
    if (query) {
      done_(query->first, store.HistoryIds(query->second));
    } else {
      RunExport(store, *job);
    }
    lock.lock();
  }
}

void HistoryLoader::RunExport(const journal::JournalStore& store, const ExportJob& job) {
  std::optional<std::vector<journal::RentalRow>> rows =
      journal::ReadRows(store, job.ids, [this] { return Stopping(); });
  if (!rows) {
    return;  // the page is going away: nobody waits for the file
  }
  const bool written = WriteWhole(job.file, journal::HistoryCsv(*rows));
  job.exported(written ? ExportOutcome::kWritten : ExportOutcome::kUnwritable, rows->size());
}

}  // namespace jiema::ui
