#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "journal/sqlite_db.h"
#include "rental/journal_port.h"

namespace jiema::journal {

// What became of a number, as the journal stores it (the "state" column).
namespace state {
inline constexpr std::string_view kLive = "live";           // rented, not given back
inline constexpr std::string_view kMessage = "message";     // the SMS arrived: the number stays with the user
inline constexpr std::string_view kTimedOut = "timed_out";  // no SMS in time: released
inline constexpr std::string_view kReleased = "released";   // released by hand, release-all or at exit
inline constexpr std::string_view kBlacklisted = "blacklisted";
inline constexpr std::string_view kLeft = "left";            // a clean exit left it rented on purpose
inline constexpr std::string_view kRecovered = "recovered";  // released at the next start after a crash
inline constexpr std::string_view kRequested = "requested";  // a rent request that has had no reply yet
}  // namespace state

// One rental as stored. Texts are UTF-8.
struct RentalRow {
  std::int64_t id = 0;
  std::int64_t runId = 0;
  std::string rentedAt;  // local time, "YYYY-MM-DD HH:MM:SS"
  std::string account;
  int panel = 1;
  int platformId = 0;
  std::string projectId;
  std::string projectName;
  std::string price;
  std::string country;
  std::string phone;
  std::string orderId;
  std::int64_t polls = 0;
  std::string code;
  std::string sms;
  std::string state;
  std::string returnKind;      // "release", "blacklist", or empty when neither was sent
  std::string returnReply;     // the reply to the last release or blacklist sent
  bool returned = false;       // the service answered that request
  std::string releaseOutcome;  // after the retries: "released", "refused", "gave_up"; empty before
  std::int64_t releaseAttempts = 0;
};

// The filters of the history; empty fields do not filter.
struct HistoryFilter {
  std::string phone;    // part of the number
  std::string project;  // part of the project name or the project id
  std::string since;    // "YYYY-MM-DD": rented on or after that day
  std::string until;    // "YYYY-MM-DD": rented on or before that day
  // Only what the journal believes still rented and no running client polls: live numbers and rent
  // requests without a reply of runs not in `runningRuns`, numbers a clean exit left rented, releases
  // that met no reply or were refused.
  bool stillRented = false;
  std::vector<std::int64_t> runningRuns;
};

// A run of the client that may have left numbers rented, and the instance slot it held: one that began
// but never recorded its end, or one that ended cleanly with releases that met no reply.
struct OpenRun {
  std::int64_t id = 0;
  int slot = -1;
  bool ended = false;
};

// The journal's tables on one connection; every write is a plain statement, the caller groups them in
// transactions. Keys of the updates: the account, the number and (where the request names it) the
// order id; the latest matching rental is meant.
class JournalStore {
 public:
  // Opens the file, switches it to WAL and brings its schema up to date. False when any step failed.
  bool Open(const std::string& utf8Path);
  bool IsOpen() const { return db_.IsOpen(); }
  // Why the journal cannot be used or the last write failed (the database's words); empty when fine.
  const std::string& Problem() const { return problem_; }
  // A write transaction. Commit fails (and rolls back) when any write since Begin failed.
  bool Begin();
  bool Commit();

  std::int64_t BeginRun(std::string_view account, int slot);
  // The clean end of a run: its numbers still rented are left rented on purpose ("left").
  bool EndRun(std::int64_t runId);

  std::int64_t AddRental(std::int64_t runId, std::string_view account, const RentRecord& utf8);
  // A rent request about to be sent: a row without number in state "requested"; its id.
  std::int64_t AddRequest(std::int64_t runId, std::string_view account, const RentRecord& utf8);
  // The request's reply came: its row goes (a rented number gets a row of its own).
  bool DropRequest(std::int64_t rentalId);
  // Runs that may still have a client polling their numbers: not ended, with live numbers or requests.
  std::vector<OpenRun> RunsWithLiveRentals() const;
  bool Polled(std::string_view account, std::string_view phone, std::string_view orderId);
  bool MessageArrived(std::string_view account, std::string_view phone, std::string_view orderId,
                      std::string_view code, std::string_view sms);
  bool TimedOut(std::string_view account, std::string_view phone, std::string_view orderId);
  bool ReturnAnswered(std::string_view account, RentalJournal::Return kind, std::string_view phone,
                      std::string_view reply);
  // The outcome of a release after its retries: `reason` and `outcome` as the retrier names them
  // ("time_out", "row_command", ...; "released", "refused", "gave_up"); `answered` when the service
  // answered at all.
  bool ReleaseEnded(std::string_view account, std::string_view phone, std::string_view reason,
                    std::string_view outcome, int attempts, bool answered, std::string_view reply);
  // A release the user sent for a number the journal believed still rented: `reply` (empty: none),
  // `outcome` "released", "refused" or "gave_up".
  bool ReleasedByHand(std::int64_t rentalId, std::string_view reply, std::string_view outcome);
  // A number left by a crashed run was released at start-up.
  bool Recovered(std::int64_t rentalId, std::string_view reply);

  // Runs of `account` other than `exceptRun` that never ended, or ended with a release unanswered.
  std::vector<OpenRun> RunsToRecover(std::string_view account, std::int64_t exceptRun) const;
  // The numbers of a run that may still be rented: live ones, and releases that met no reply.
  std::vector<RentalRow> NumbersToRecover(std::int64_t runId) const;

  // Every rental matching `filter`, newest first.
  std::vector<RentalRow> History(const HistoryFilter& filter) const;
  // The ids of the rentals matching `filter`, newest first: what a history list needs to know before
  // it reads any row.
  std::vector<std::int64_t> HistoryIds(const HistoryFilter& filter) const;
  // The rentals with the `count` ids at `ids`, in that order; ids that name no rental are skipped.
  std::vector<RentalRow> Rentals(const std::int64_t* ids, std::size_t count) const;

 private:
  Statement FilteredQuery(std::string_view columns, const HistoryFilter& filter) const;
  // The statement for `sql`, prepared on first use and kept (writes only: each runs to its end).
  Statement& Cached(const std::string& sql);
  // Remembers a failed write of the current transaction; returns `ok`.
  bool Note(bool ok);

  Database db_;  // declared first: the kept statements are finalized before it closes
  std::unordered_map<std::string, Statement> cached_;
  std::string problem_;
  bool failed_ = false;
};

// The journal's file in `folder` (the folder of the saved credentials).
std::string JournalFileName();

}  // namespace jiema::journal
