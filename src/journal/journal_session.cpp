#include "journal/journal_session.h"

#include "platform/profile_file.h"
#include "service/number_api_client.h"
#include "service/number_replies.h"
#include "text/cp936.h"

namespace jiema::journal {
namespace {

// Instance slots per journal: one for each client that may run on it at the same time.
constexpr int kSlots = 16;

std::string FileOf(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / JournalFileName();
  if (folder.empty() || !PreparePrivateDataFile(file)) {
    return {};  // no usable folder: the writer opens nothing and drops what it gets
  }
  const std::u8string utf8 = file.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// Releases a journaled number, with the status of the reply.
StatusReply CancelPhone(NumberRequests& numbers, const RentalRow& rental, int selector) {
  const std::string projectId = Utf8ToCp936(rental.projectId);
  const std::string phone = Utf8ToCp936(rental.phone);
  return numbers.Send(
      {.op = NumberOp::kCancelPhone, .projectId = projectId, .phone = phone, .selector = selector});
}

}  // namespace

JournalSession::JournalSession(const std::filesystem::path& folder)
    : writer_(std::make_unique<JournalWriter>(FileOf(folder))) {
  if (writer_->Opened()) {
    reader_.Open(writer_->Path());
    // The runs' liveness is told by locks on the journal file itself, so every process that reaches
    // this file, by whatever path and in whatever environment, meets the same locks.
    slots_ = std::make_unique<FileSlotLocks>(writer_->Path());
  }
}

JournalSession::~JournalSession() = default;

bool JournalSession::Claim(int slot) {
  std::lock_guard lock(slotsMutex_);
  if (held_.count(slot) != 0) {
    return true;
  }
  if (!slots_ || slots_->TryLock(slot) != SlotClaim::kHeld) {
    return false;
  }
  held_.insert(slot);
  return true;
}

std::vector<RecoveredNumber> JournalSession::Recover(const std::string& account, NumberRequests& numbers) {
  std::vector<RecoveredNumber> recovered;
  if (!Opened()) {
    return recovered;
  }
  const std::string utf8Account = Cp936ToUtf8(account);
  writer_->Flush();  // this process's own run is in the file, so it is not taken for a dead one
  const std::int64_t ownRun = writer_->CurrentRun();
  for (const OpenRun& run : reader_.RunsToRecover(utf8Account, ownRun)) {
    // A slot that another process holds belongs to a client that still runs: its numbers are not ours
    // to give back. One this process holds was a dead run's (this run is not among them).
    if (run.slot < 0 || !Claim(run.slot)) {
      continue;
    }
    for (const RentalRow& rental : reader_.NumbersToRecover(run.id)) {
      const int selector = SelectorOfPlatform(rental.platformId);
      std::string reply;
      if (selector >= 0) {
        // Only the service's own answer counts: an error page of a proxy or a 5xx leaves the number
        // to be released again at the next start.
        const StatusReply answer = CancelPhone(numbers, rental, selector);
        if (!answer.Unanswered()) {
          reply = Cp936ToUtf8(answer.text);
        }
      }
      writer_->Submit([id = rental.id, reply](JournalStore& store) { store.Recovered(id, reply); }, true);
      recovered.push_back({rental.phone, rental.projectName, rental.panel, reply, run.ended});
    }
  }
  return recovered;
}

std::vector<std::int64_t> JournalSession::RunningRuns() {
  std::vector<std::int64_t> running;
  const std::int64_t own = writer_->CurrentRun();
  for (const OpenRun& run : reader_.RunsWithLiveRentals()) {
    // A slot this process holds for a run that is not its own belonged to a dead client; one nobody
    // holds likewise (claiming it keeps a client that starts now from taking it). A run without a slot
    // cannot be told dead: its numbers are left to it.
    if (run.id == own || run.slot < 0 || !Claim(run.slot)) {
      running.push_back(run.id);
    }
  }
  if (own != 0) {
    running.push_back(own);
  }
  return running;
}

std::vector<RentalRow> JournalSession::History(HistoryFilter filter) {
  if (filter.stillRented) {
    filter.runningRuns = RunningRuns();
  }
  return reader_.History(filter);
}

std::vector<std::int64_t> JournalSession::HistoryIds(HistoryFilter filter) {
  if (filter.stillRented) {
    filter.runningRuns = RunningRuns();
  }
  return reader_.HistoryIds(filter);
}

std::vector<ReleasedRow> JournalSession::ReleaseRows(const std::vector<RentalRow>& rows,
                                                     NumberRequests& numbers,
                                                     const std::function<bool()>& stop) {
  std::vector<ReleasedRow> results;
  for (const RentalRow& rental : rows) {
    if (stop && stop()) {
      break;
    }
    ReleasedRow result{rental.phone, rental.projectName, "no_number", {}};
    const int selector = SelectorOfPlatform(rental.platformId);
    if (!rental.phone.empty() && selector >= 0) {
      const StatusReply answer = CancelPhone(numbers, rental, selector);
      if (answer.Unanswered()) {
        result.outcome = "gave_up";
      } else {
        result.reply = Cp936ToUtf8(answer.text);
        result.outcome = ReadReturnReply(answer.text).succeeded ? "released" : "refused";
      }
      writer_->Submit([id = rental.id, reply = result.reply, outcome = result.outcome](
                          JournalStore& store) { store.ReleasedByHand(id, reply, outcome); },
                      false);
    }
    results.push_back(std::move(result));
  }
  writer_->Flush();
  return results;
}

void JournalSession::BeginRun(const std::string& account) {
  if (!Opened() || running_) {
    return;
  }
  running_ = true;
  int slot = held_.empty() ? -1 : *held_.begin();
  for (int candidate = 0; slot < 0 && candidate < kSlots; ++candidate) {
    if (Claim(candidate)) {
      slot = candidate;
    }
  }
  writer_->BeginRun(Cp936ToUtf8(account), slot);
}

void JournalSession::EndRun() {
  if (running_) {
    writer_->EndRun();
    running_ = false;
  }
}

}  // namespace jiema::journal
