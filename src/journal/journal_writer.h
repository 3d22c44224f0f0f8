#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "journal/journal_store.h"
#include "rental/journal_port.h"
#include "rental/release_retry.h"

namespace jiema::journal {

// The journal's one writer: a thread of its own that owns a connection and commits whatever was
// queued since its last commit in one transaction. The rental workflows report to it through
// RentalJournal; their texts (local code page) are stored as UTF-8. Callers never wait for the disk
// unless they ask to (a rented number, before its row appears). As the releases' listener it records
// the outcome of every release once its retries are over. When the file could not be opened the
// writer drops what it is given and nobody waits; that, and a write that failed after its retries, is
// told to the problem listener once.
class JournalWriter : public RentalJournal, public ReleaseListener {
 public:
  using Operation = std::function<void(JournalStore&)>;
  using ProblemListener = std::function<void(const std::string&)>;

  explicit JournalWriter(const std::string& utf8Path);
  ~JournalWriter() override;  // writes everything queued, then ends the thread
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  bool Opened() const { return opened_; }
  const std::string& Path() const { return path_; }

  // Begins a run of `account` (UTF-8) holding instance slot `slot`: the rentals reported from now on
  // belong to it. Queued like any report; nobody waits.
  void BeginRun(std::string account, int slot);
  // Records the clean end of the current run (what is still rented was left so on purpose).
  void EndRun();
  // The current run as written so far (0: none); Flush first to see the effect of BeginRun.
  std::int64_t CurrentRun() const { return run_.load(); }

  // Why the journal is not kept (it could not be opened, or the last failed write); empty when fine.
  std::string Problem() const;
  // Tells `listener` (UTF-8, the database's words) of the journal's first problem: at once when the
  // file could not be opened, else on the writer's thread when a write failed after its retries. Told
  // once per writer.
  void OnProblem(ProblemListener listener);

  // Queues `operation`; with `await`, returns once it is committed.
  void Submit(Operation operation, bool await);
  // Returns once everything queued so far is committed.
  void Flush();

  std::uint64_t RentRequested(const RentRecord& request, bool awaitWrite) override;
  void RentReplied(std::uint64_t request) override;
  void NumberRented(const RentRecord& record, bool awaitWrite) override;
  void Polled(std::string_view phone, std::string_view orderId) override;
  void MessageArrived(std::string_view phone, std::string_view orderId, std::string_view code,
                      std::string_view sms) override;
  void TimedOut(std::string_view phone, std::string_view orderId) override;
  void ReturnAnswered(Return kind, std::string_view phone, std::string_view reply) override;
  void ReleaseEnded(const ReleaseResult& result) override;

 private:
  void Loop();
  // Writes `batch` in one transaction, tried again when that fails; then report by report. False when
  // a report could not be written.
  bool Write(std::vector<Operation>& batch);
  void Report(const std::string& problem);
  // The current run, begun on the spot when no run began (writer's thread).
  std::int64_t RunFor(JournalStore& store, const std::string& account);
  std::string Account() const;

  const std::string path_;
  JournalStore store_;
  bool opened_ = false;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Operation> queue_;
  std::uint64_t queued_ = 0;     // operations ever queued
  std::uint64_t committed_ = 0;  // operations ever written (or dropped)
  std::uint64_t awaited_ = 0;    // the highest operation somebody waits for
  bool stopping_ = false;
  std::string account_;
  std::string problem_;
  ProblemListener listener_;
  bool told_ = false;
  std::atomic<std::int64_t> run_{0};        // the current run; only the writer's thread changes it
  int slot_ = -1;                           // its instance slot (writer's thread)
  std::atomic<std::uint64_t> requests_{0};  // rent requests ever reported
  std::unordered_map<std::uint64_t, std::int64_t> requestRows_;  // their rows (writer's thread)
  std::thread thread_;
};

}  // namespace jiema::journal
