#include "journal/journal_writer.h"

#include <chrono>
#include <utility>

#include "text/cp936.h"

namespace jiema::journal {
namespace {

// How long reports that nobody waits for may gather before they are committed together: one commit
// (one flush to the disk) for a burst of polls instead of one per poll.
constexpr std::chrono::milliseconds kGather{100};

// A batch that could not be committed (the disk busy or full for a moment) is tried again so often,
// after a pause that grows each time; then each of its reports is tried once on its own.
constexpr int kWriteAttempts = 3;
constexpr std::chrono::milliseconds kRetryPause{200};

std::string Utf8(std::string_view local) {
  return Cp936ToUtf8(local);
}

// The views point to string literals, so a queued operation can hold them without a copy. A value
// outside the enum gives an empty name.
std::string_view ReasonName(ReleaseReason reason) {
  switch (reason) {
    case ReleaseReason::kTimeOut:
      return "time_out";
    case ReleaseReason::kRowCommand:
      return "row_command";
    case ReleaseReason::kReleaseAll:
      return "release_all";
    case ReleaseReason::kExit:
      return "exit";
    case ReleaseReason::kUnpollableRent:
      return "unpollable_rent";
  }
  return "";
}

std::string_view OutcomeName(ReleaseOutcome outcome) {
  switch (outcome) {
    case ReleaseOutcome::kReleased:
      return "released";
    case ReleaseOutcome::kRefused:
      return "refused";
    case ReleaseOutcome::kGaveUp:
      return "gave_up";
  }
  return "";
}

}  // namespace

JournalWriter::JournalWriter(const std::string& utf8Path) : path_(utf8Path) {
  opened_ = store_.Open(utf8Path);
  if (!opened_) {
    problem_ = store_.Problem();
  }
  thread_ = std::thread([this] { Loop(); });
}

JournalWriter::~JournalWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Loop returns only once the queue is empty, so the join also waits for the last batch.
  thread_.join();
}

void JournalWriter::BeginRun(std::string account, int slot) {
  {
    std::lock_guard lock(mutex_);
    account_ = account;
  }
  Submit(
      [this, account = std::move(account), slot](JournalStore& store) {
        slot_ = slot;
        run_.store(store.BeginRun(account, slot));
      },
      false);
}

void JournalWriter::EndRun() {
  // The run stays current: a rent reply that comes after the end still belongs to it (and is left
  // rented, as the run's other numbers are).
  Submit(
      [this](JournalStore& store) {
        if (run_.load() != 0) {
          store.EndRun(run_.load());
        }
      },
      false);
}

std::int64_t JournalWriter::RunFor(JournalStore& store, const std::string& account) {
  if (run_.load() == 0) {
    // A number reported before any run began: it gets a run of its own rather than none at all.
    run_.store(store.BeginRun(account, slot_));
  }
  return run_.load();
}

std::string JournalWriter::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

void JournalWriter::OnProblem(ProblemListener listener) {
  std::string untold;
  {
    std::lock_guard lock(mutex_);
    listener_ = listener;
    if (!problem_.empty() && !told_) {
      told_ = true;
      untold = problem_;
    }
  }
  if (!untold.empty() && listener) {
    listener(untold);
  }
}

void JournalWriter::Report(const std::string& problem) {
  ProblemListener listener;
  {
    std::lock_guard lock(mutex_);
    problem_ = problem;
    if (told_ || !listener_) {
      return;
    }
    told_ = true;
    listener = listener_;
  }
  listener(problem);
}

bool JournalWriter::Write(std::vector<Operation>& batch) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    if (attempt > 0) {
      std::this_thread::sleep_for(kRetryPause * attempt);
    }
    if (!store_.Begin()) {
      continue;
    }
    for (Operation& operation : batch) {
      operation(store_);
    }
    if (store_.Commit()) {
      return true;
    }
  }
  // One report that cannot be written (or a disk that stays full) must not take the others with it.
  std::string problem;
  for (Operation& operation : batch) {
    bool written = store_.Begin();
    if (written) {
      operation(store_);
      written = store_.Commit();
    }
    if (!written && problem.empty()) {
      problem = store_.Problem().empty() ? std::string("the journal could not be written") : store_.Problem();
    }
  }
  if (!problem.empty()) {
    Report(problem);
  }
  return problem.empty();
}

std::string JournalWriter::Account() const {
  std::lock_guard lock(mutex_);
  return account_;
}

void JournalWriter::Submit(Operation operation, bool await) {
  std::unique_lock lock(mutex_);
  queue_.push_back(std::move(operation));
  const std::uint64_t mine = ++queued_;
  if (!await) {
    // The first report of a quiet spell wakes the writer, which then gathers for a moment.
    if (queue_.size() == 1) {
      changed_.notify_all();
    }
    return;
  }
  // This number was just issued under the lock and is the highest so far, so the assignment cannot
  // lower awaited_.
  awaited_ = mine;
  changed_.notify_all();
  // The test is >= because committed_ moves in jumps: with reports 5 to 7 queued and this one
  // numbered 8, one batch takes it from 4 to 8.
  changed_.wait(lock, [&] { return committed_ >= mine; });
}

void JournalWriter::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t all = queued_;
  awaited_ = std::max(awaited_, all);
  changed_.notify_all();
  changed_.wait(lock, [&] { return committed_ >= all; });
}

void JournalWriter::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) {
      return;  // stopping, and everything is written
    }
    // Gather unless somebody waits or the program ends.
    changed_.wait_for(lock, kGather, [&] { return stopping_ || awaited_ > committed_; });
    std::vector<Operation> batch;
    batch.swap(queue_);
    const std::uint64_t upTo = queued_;
    lock.unlock();
    if (opened_) {
      Write(batch);
    }
    lock.lock();
    committed_ = upTo;
    changed_.notify_all();
  }
}

std::uint64_t JournalWriter::RentRequested(const RentRecord& request, bool awaitWrite) {
  RentRecord utf8 = request;
  for (std::string* text : {&utf8.projectId, &utf8.projectName, &utf8.price, &utf8.country}) {
    *text = Utf8(*text);
  }
  const std::uint64_t token = ++requests_;
  Submit(
      [this, token, account = Account(), utf8 = std::move(utf8)](JournalStore& store) {
        requestRows_[token] = store.AddRequest(RunFor(store, account), account, utf8);
      },
      awaitWrite);
  return token;
}

void JournalWriter::RentReplied(std::uint64_t request) {
  Submit(
      [this, request](JournalStore& store) {
        const auto found = requestRows_.find(request);
        if (found != requestRows_.end()) {
          store.DropRequest(found->second);
          requestRows_.erase(found);
        }
      },
      false);
}

void JournalWriter::NumberRented(const RentRecord& record, bool awaitWrite) {
  RentRecord utf8 = record;
  for (std::string* text :
       {&utf8.projectId, &utf8.projectName, &utf8.price, &utf8.country, &utf8.phone, &utf8.orderId}) {
    *text = Utf8(*text);
  }
  Submit([this, account = Account(), utf8 = std::move(utf8)](
             JournalStore& store) { store.AddRental(RunFor(store, account), account, utf8); },
         awaitWrite);
}

void JournalWriter::Polled(std::string_view phone, std::string_view orderId) {
  // The views are turned into strings of the operation's own, since it runs after the caller's
  // texts may be gone.
  Submit([account = Account(), phone = Utf8(phone),
          orderId = Utf8(orderId)](JournalStore& store) { store.Polled(account, phone, orderId); },
         false);
}

void JournalWriter::MessageArrived(std::string_view phone, std::string_view orderId, std::string_view code,
                                   std::string_view sms) {
  Submit([account = Account(), phone = Utf8(phone), orderId = Utf8(orderId), code = Utf8(code),
          sms = Utf8(sms)](JournalStore& store) { store.MessageArrived(account, phone, orderId, code, sms); },
         false);
}

void JournalWriter::TimedOut(std::string_view phone, std::string_view orderId) {
  Submit([account = Account(), phone = Utf8(phone),
          orderId = Utf8(orderId)](JournalStore& store) { store.TimedOut(account, phone, orderId); },
         false);
}

void JournalWriter::ReturnAnswered(Return kind, std::string_view phone, std::string_view reply) {
  Submit([account = Account(), kind, phone = Utf8(phone),
          reply = Utf8(reply)](JournalStore& store) { store.ReturnAnswered(account, kind, phone, reply); },
         false);
}

}  // namespace jiema::journal

namespace jiema::journal {

void JournalWriter::ReleaseEnded(const ReleaseResult& result) {
  // A release that was given up has no answer to record, so its reply is stored as empty text and
  // `answered` tells it from an empty answer.
  const bool answered = result.outcome != ReleaseOutcome::kGaveUp;
  Submit(
      [account = Account(), phone = Utf8(result.order.phone), reason = ReasonName(result.order.reason),
       outcome = OutcomeName(result.outcome), attempts = result.attempts, answered,
       reply = answered ? Utf8(result.reply.text) : std::string()](JournalStore& store) {
        store.ReleaseEnded(account, phone, reason, outcome, attempts, answered, reply);
      },
      false);
}

}  // namespace jiema::journal
