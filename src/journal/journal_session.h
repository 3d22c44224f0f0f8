#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "journal/journal_store.h"
#include "journal/journal_writer.h"
#include "platform/file_slot_lock.h"
#include "rental/rental_ports.h"

namespace jiema::journal {

// A number that a run which never ended (a crash, a kill, a power cut) left rented and that was given
// back at start-up. Texts are UTF-8.
struct RecoveredNumber {
  std::string phone;
  std::string projectName;
  int panel = 1;
  std::string reply;            // the service's reply; empty when none came (tried again at the next start)
  bool afterCleanExit = false;  // the run ended cleanly, but this number's release had met no reply
};

// What releasing a still-rented number met. Texts are UTF-8.
struct ReleasedRow {
  std::string phone;
  std::string projectName;
  std::string outcome;  // "released", "refused", "gave_up" (no answer), "no_number" (nothing to send)
  std::string reply;    // the service's reply
};

// The journal of one program run: the file in the user's data folder, the writer, and the run's
// beginning and clean end. A run holds an instance slot while its process lives, so that a run whose
// process is gone can be told from one that still works (a second client on the same journal).
class JournalSession {
 public:
  // The journal file in `folder` (the folder of the saved credentials).
  explicit JournalSession(const std::filesystem::path& folder);
  ~JournalSession();
  JournalSession(const JournalSession&) = delete;
  JournalSession& operator=(const JournalSession&) = delete;

  bool Opened() const { return writer_->Opened(); }
  const std::string& Path() const { return writer_->Path(); }
  JournalWriter& writer() { return *writer_; }

  // After the sign-in of `account` (local code page): gives back, with the platform and project they
  // were rented under, the numbers that runs of this account which did not end cleanly left rented,
  // and those whose release met no reply before a clean exit, provided their run's process is gone. `numbers`
  // must send the requests as they stand (not journaled).
  std::vector<RecoveredNumber> Recover(const std::string& account, NumberRequests& numbers);

  // Begins this program's run for `account` (local code page); the rentals reported from now on belong
  // to it. Never waits for the disk.
  void BeginRun(const std::string& account);
  // The clean end of the run: what is still rented was left so on purpose. Does nothing without a run;
  // written at the latest when the session is destroyed.
  void EndRun();
  // The user gave up waiting for the releases at the program's end: returns once everything reported
  // so far is written, and leaves the run open, so that the next start gives back what it still holds.
  // The process is to end right after, without destroying the session.
  void Abandon() { writer_->Flush(); }

  // The rentals matching `filter`, newest first (read beside the writer; never waits for it). With
  // `filter.stillRented`, the runs whose client still runs are found first (this process's among them).
  std::vector<RentalRow> History(HistoryFilter filter);
  // The ids of the same rentals (what a history list needs first).
  std::vector<std::int64_t> HistoryIds(HistoryFilter filter);
  const JournalStore& reader() const { return reader_; }

  // Releases the numbers of `rows` (as the still-rented filter lists them), each under its own platform
  // and project, and journals each outcome. A row without a number (a rent request that had no reply)
  // is not sent. `numbers` must send the requests as they stand (not journaled).
  // `stop`, asked before each row, ends the releases early (the rest stay as they are).
  std::vector<ReleasedRow> ReleaseRows(const std::vector<RentalRow>& rows, NumberRequests& numbers,
                                       const std::function<bool()>& stop = {});
  // The runs whose client still runs, this process's own run among them (what the still-rented filter
  // leaves out). Claims the slots of runs found dead, as the recovery does.
  std::vector<std::int64_t> RunningRuns();

 private:
  // Claims the instance slot `slot` of this journal; true when this process holds it now.
  bool Claim(int slot);

  std::unique_ptr<JournalWriter> writer_;
  JournalStore reader_;
  std::unique_ptr<FileSlotLocks> slots_;  // the instance slots of this journal
  std::mutex slotsMutex_;                 // the recovery worker and the history both ask
  std::set<int> held_;
  bool running_ = false;
};

}  // namespace jiema::journal
