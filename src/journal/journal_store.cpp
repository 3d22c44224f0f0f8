#include "journal/journal_store.h"

#include <algorithm>
#include <functional>

#include "journal/journal_schema.h"

namespace jiema::journal {
namespace {

constexpr std::string_view kNow = "strftime('%Y-%m-%d %H:%M:%S','now','localtime')";

// The latest rental of an account with this number (and order id, where given).
constexpr std::string_view kLatest =
    "(SELECT id FROM rentals WHERE phone = ?2 AND ?2 <> '' AND account = ?1 AND (?3 = '' OR order_id = ?3) "
    "ORDER BY id DESC LIMIT 1)";

// A rental whose blacklist the service answered: the number is no longer the account's.
constexpr std::string_view kBlacklistAnswered = "(state = 'blacklisted' AND returned = 1)";

// A rental whose release the service confirmed: the number is back with the service, and a later release
// of it is refused or unanswered because it is gone, which says nothing about where the number is.
constexpr std::string_view kReleaseConfirmed = "(release_outcome = 'released')";

// A rental whose release met no reply (after every retry) and may still be rented.
constexpr std::string_view kUnansweredRelease =
    "(state IN ('released', 'timed_out', 'recovered', 'blacklisted') AND returned = 0)";

constexpr std::string_view kRentalColumns =
    "id, run_id, rented_at, account, panel, platform_id, project_id, project_name, price, country, phone, "
    "order_id, polls, code, sms, state, return_reply, returned, release_outcome, release_attempts, "
    "return_kind";

std::string Sql(std::initializer_list<std::string_view> parts) {
  std::string sql;
  for (std::string_view part : parts) {
    sql += part;
  }
  return sql;
}

RentalRow ReadRental(const Statement& row) {
  RentalRow rental;
  rental.id = row.Int(0);
  rental.runId = row.Int(1);
  rental.rentedAt = row.Text(2);
  rental.account = row.Text(3);
  rental.panel = static_cast<int>(row.Int(4));
  rental.platformId = static_cast<int>(row.Int(5));
  rental.projectId = row.Text(6);
  rental.projectName = row.Text(7);
  rental.price = row.Text(8);
  rental.country = row.Text(9);
  rental.phone = row.Text(10);
  rental.orderId = row.Text(11);
  rental.polls = row.Int(12);
  rental.code = row.Text(13);
  rental.sms = row.Text(14);
  rental.state = row.Text(15);
  rental.returnReply = row.Text(16);
  rental.returned = row.Int(17) != 0;
  rental.releaseOutcome = row.Text(18);
  rental.releaseAttempts = row.Int(19);
  rental.returnKind = row.Text(20);
  return rental;
}

}  // namespace

std::string JournalFileName() {
  return "jiema-journal.db";
}

bool JournalStore::Open(const std::string& utf8Path) {
  problem_.clear();
  if (utf8Path.empty()) {
    problem_ = "no folder for the journal could be made";
    return false;
  }
  if (!db_.Open(utf8Path)) {
    problem_ = "cannot open " + utf8Path + ": " + db_.LastError();
    return false;
  }
  // WAL: a writer never blocks the history's readers, and a kill at any moment leaves the last
  // committed transaction intact. synchronous=FULL: every commit reaches the disk before the client
  // shows what it recorded (a rented number's row), so a power cut loses only what was still queued.
  if (!db_.Execute("PRAGMA journal_mode=WAL") || !db_.Execute("PRAGMA synchronous=FULL") ||
      !db_.Execute("PRAGMA foreign_keys=ON")) {
    problem_ = "cannot use " + utf8Path + ": " + db_.LastError();
    return false;
  }
  switch (MigrateSchema(db_)) {
    case SchemaResult::kCurrent:
      return true;
    case SchemaResult::kNewer:
      problem_ = utf8Path + " was written by a newer version of the program";
      return false;
    case SchemaResult::kFailed:
      problem_ = "cannot prepare " + utf8Path + ": " + db_.LastError();
      return false;
  }
  return false;
}

bool JournalStore::Begin() {
  failed_ = false;
  return db_.Execute("BEGIN IMMEDIATE");
}

bool JournalStore::Commit() {
  if (!failed_ && db_.Execute("COMMIT")) {
    return true;
  }
  if (problem_.empty() || !failed_) {
    problem_ = db_.LastError();
  }
  db_.Execute("ROLLBACK");
  return false;
}

bool JournalStore::Note(bool ok) {
  if (!ok && !failed_) {
    failed_ = true;
    problem_ = db_.LastError();  // read now: a later statement's success would overwrite it
  }
  return ok;
}

std::int64_t JournalStore::BeginRun(std::string_view account, int slot) {
  Statement insert =
      db_.Prepare(Sql({"INSERT INTO runs(account, slot, started) VALUES(?1, ?2, ", kNow, ")"}));
  return Note(insert.Bind(1, account).Bind(2, std::int64_t{slot}).Run()) ? db_.LastInsertId() : 0;
}

bool JournalStore::EndRun(std::int64_t runId) {
  Statement left = db_.Prepare(
      Sql({"UPDATE rentals SET state = 'left', ended_at = ", kNow, " WHERE run_id = ?1 AND state = 'live'"}));
  Statement ended = db_.Prepare(Sql({"UPDATE runs SET ended = ", kNow, " WHERE id = ?1"}));
  return Note(left.Bind(1, runId).Run() && ended.Bind(1, runId).Run());
}

std::int64_t JournalStore::AddRental(std::int64_t runId, std::string_view account, const RentRecord& utf8) {
  // A rent whose reply came after its run's clean end is left rented like the run's other numbers
  // (and shown so): nothing of that run polls it any more.
  static const std::string kSql =
      Sql({"INSERT INTO rentals(run_id, rented_at, account, panel, platform_id, project_id, project_name, "
           "price, country, phone, order_id, state, ended_at) VALUES(?1, ",
           kNow,
           ", ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
           "CASE WHEN (SELECT ended FROM runs WHERE id = ?1) IS NULL THEN 'live' ELSE 'left' END, "
           "CASE WHEN (SELECT ended FROM runs WHERE id = ?1) IS NULL THEN NULL ELSE ",
           kNow, " END)"});
  Statement& insert = Cached(kSql);
  insert.Bind(1, runId)
      .Bind(2, account)
      .Bind(3, std::int64_t{utf8.panel})
      .Bind(4, std::int64_t{utf8.platformId});
  insert.Bind(5, utf8.projectId).Bind(6, utf8.projectName).Bind(7, utf8.price).Bind(8, utf8.country);
  insert.Bind(9, utf8.phone).Bind(10, utf8.orderId);
  return Note(insert.Run()) ? db_.LastInsertId() : 0;
}

std::int64_t JournalStore::AddRequest(std::int64_t runId, std::string_view account, const RentRecord& utf8) {
  static const std::string kSql =
      Sql({"INSERT INTO rentals(run_id, rented_at, account, panel, platform_id, project_id, project_name, "
           "price, country, phone, order_id, state) VALUES(?1, ",
           kNow, ", ?2, ?3, ?4, ?5, ?6, ?7, ?8, '', '', 'requested')"});
  Statement& insert = Cached(kSql);
  insert.Bind(1, runId)
      .Bind(2, account)
      .Bind(3, std::int64_t{utf8.panel})
      .Bind(4, std::int64_t{utf8.platformId});
  insert.Bind(5, utf8.projectId).Bind(6, utf8.projectName).Bind(7, utf8.price).Bind(8, utf8.country);
  return Note(insert.Run()) ? db_.LastInsertId() : 0;
}

bool JournalStore::DropRequest(std::int64_t rentalId) {
  static const std::string kSql = "DELETE FROM rentals WHERE id = ?1 AND state = 'requested'";
  return Note(Cached(kSql).Bind(1, rentalId).Run());
}

std::vector<OpenRun> JournalStore::RunsWithLiveRentals() const {
  Statement query = db_.Prepare(
      "SELECT id, slot FROM runs WHERE ended IS NULL AND EXISTS (SELECT 1 FROM rentals WHERE run_id = "
      "runs.id "
      "AND state IN ('live', 'requested')) ORDER BY id");
  std::vector<OpenRun> runs;
  while (query.Step()) {
    runs.push_back({query.Int(0), static_cast<int>(query.Int(1)), false});
  }
  return runs;
}

bool JournalStore::Polled(std::string_view account, std::string_view phone, std::string_view orderId) {
  static const std::string kSql = Sql({"UPDATE rentals SET polls = polls + 1 WHERE id = ", kLatest});
  Statement& update = Cached(kSql);
  return Note(update.Bind(1, account).Bind(2, phone).Bind(3, orderId).Run());
}

bool JournalStore::MessageArrived(std::string_view account, std::string_view phone, std::string_view orderId,
                                  std::string_view code, std::string_view sms) {
  // Whatever was recorded before (a release or blacklist whose reply the writer saw first, a time-out),
  // a delivered code makes the rental "message": the number stays with the user, and what was done to it
  // stays in the return columns.
  static const std::string kSql =
      Sql({"UPDATE rentals SET code = ?4, sms = ?5, state = 'message', ended_at = coalesce(ended_at, ", kNow,
           ") WHERE id = ", kLatest});
  Statement& update = Cached(kSql);
  return Note(update.Bind(1, account).Bind(2, phone).Bind(3, orderId).Bind(4, code).Bind(5, sms).Run());
}

bool JournalStore::TimedOut(std::string_view account, std::string_view phone, std::string_view orderId) {
  static const std::string kSql =
      Sql({"UPDATE rentals SET state = 'timed_out', ended_at = ", kNow, " WHERE id = ", kLatest,
           " AND state NOT IN ('message', 'blacklisted')"});
  Statement& update = Cached(kSql);
  return Note(update.Bind(1, account).Bind(2, phone).Bind(3, orderId).Run());
}

bool JournalStore::ReturnAnswered(std::string_view account, RentalJournal::Return kind,
                                  std::string_view phone, std::string_view reply) {
  const bool blacklist = kind == RentalJournal::Return::kBlacklist;
  // A delivered number stays "message" and a time-out keeps its state: the release is their own. Any
  // other release or blacklist ends the rental. A release after an answered blacklist or a confirmed
  // release changes nothing: the number is gone, and what the service says to that release is no news.
  static const std::string kSql =
      Sql({"UPDATE rentals SET return_kind = ?4, return_reply = ?5, returned = ?6, "
           "state = CASE WHEN state = 'message' THEN state WHEN ?4 = 'blacklist' THEN 'blacklisted' "
           "WHEN state = 'timed_out' THEN state ELSE 'released' END, ended_at = coalesce(ended_at, ",
           kNow, ") WHERE id = ", kLatest, " AND NOT (?4 = 'release' AND (", kBlacklistAnswered, " OR ",
           kReleaseConfirmed, "))"});
  Statement& update = Cached(kSql);
  update.Bind(1, account)
      .Bind(2, phone)
      .Bind(3, std::string_view())
      .Bind(4, blacklist ? "blacklist" : "release");
  return Note(update.Bind(5, reply).Bind(6, std::int64_t{reply.empty() ? 0 : 1}).Run());
}

bool JournalStore::ReleaseEnded(std::string_view account, std::string_view phone, std::string_view reason,
                                std::string_view outcome, int attempts, bool answered,
                                std::string_view reply) {
  // The outcome comes after every attempt's reply: it has the last word on whether the service
  // answered. A number once released stays so, with the reply that confirmed it: a later release is
  // refused or unanswered because the number is gone. A time-out keeps its state; any other release ends
  // the rental as released.
  static const std::string kSql = Sql(
      {"UPDATE rentals SET return_kind = 'release', return_reply = ?5, returned = ?6, release_reason = ?4, "
       "release_outcome = ?7, release_attempts = ?8, "
       "state = CASE WHEN state = 'message' THEN state "
       "WHEN state = 'timed_out' OR ?4 = 'time_out' THEN 'timed_out' ELSE 'released' END, "
       "ended_at = coalesce(ended_at, ",
       kNow, ") WHERE id = ", kLatest, " AND NOT ", kBlacklistAnswered, " AND NOT ", kReleaseConfirmed});
  Statement& update = Cached(kSql);
  update.Bind(1, account).Bind(2, phone).Bind(3, std::string_view()).Bind(4, reason).Bind(5, reply);
  update.Bind(6, std::int64_t{answered ? 1 : 0}).Bind(7, outcome).Bind(8, std::int64_t{attempts});
  return Note(update.Run());
}

bool JournalStore::ReleasedByHand(std::int64_t rentalId, std::string_view reply, std::string_view outcome) {
  Statement update = db_.Prepare(Sql(
      {"UPDATE rentals SET return_kind = 'release', return_reply = ?2, returned = ?3, release_outcome = ?4, "
       "release_reason = 'still_rented', release_attempts = release_attempts + 1, "
       "state = CASE WHEN ?4 = 'released' AND state IN ('live', 'left', 'released', 'timed_out') "
       "THEN 'released' ELSE state END, ended_at = coalesce(ended_at, ",
       kNow, ") WHERE id = ?1 AND NOT ", kReleaseConfirmed}));
  update.Bind(1, rentalId).Bind(2, reply).Bind(3, std::int64_t{reply.empty() ? 0 : 1}).Bind(4, outcome);
  return Note(update.Run());
}

bool JournalStore::Recovered(std::int64_t rentalId, std::string_view reply) {
  Statement update =
      db_.Prepare(Sql({"UPDATE rentals SET return_kind = 'release', return_reply = ?2, returned = ?3, "
                       "state = CASE WHEN ?3 = 1 THEN 'recovered' ELSE state END, ended_at = ",
                       kNow, " WHERE id = ?1"}));
  return Note(update.Bind(1, rentalId).Bind(2, reply).Bind(3, std::int64_t{reply.empty() ? 0 : 1}).Run());
}

Statement& JournalStore::Cached(const std::string& sql) {
  // The writer runs the same few statements for every poll; preparing each once saves parsing and
  // planning them again hundreds of times a second.
  auto found = cached_.find(sql);
  if (found == cached_.end()) {
    found = cached_.emplace(sql, db_.Prepare(sql)).first;
  }
  return found->second;
}

std::vector<OpenRun> JournalStore::RunsToRecover(std::string_view account, std::int64_t exceptRun) const {
  // A clean exit waits for the releases' retries only so long; what still had no reply then may be
  // rented yet, as a crashed run's numbers may be.
  Statement query = db_.Prepare(Sql(
      {"SELECT id, slot, ended IS NOT NULL FROM runs WHERE account = ?1 AND id <> ?2 AND (ended IS NULL OR "
       "EXISTS (SELECT 1 FROM rentals WHERE run_id = runs.id AND ",
       kUnansweredRelease, ")) ORDER BY id"}));
  query.Bind(1, account).Bind(2, exceptRun);
  std::vector<OpenRun> runs;
  while (query.Step()) {
    runs.push_back({query.Int(0), static_cast<int>(query.Int(1)), query.Int(2) != 0});
  }
  return runs;
}

std::vector<RentalRow> JournalStore::NumbersToRecover(std::int64_t runId) const {
  Statement query =
      db_.Prepare(Sql({"SELECT ", kRentalColumns, " FROM rentals WHERE run_id = ?1 AND (state = 'live' OR (",
                       kUnansweredRelease, ")) ORDER BY id"}));
  query.Bind(1, runId);
  std::vector<RentalRow> rows;
  while (query.Step()) {
    rows.push_back(ReadRental(query));
  }
  return rows;
}

std::vector<RentalRow> JournalStore::History(const HistoryFilter& filter) const {
  Statement query = FilteredQuery(kRentalColumns, filter);
  std::vector<RentalRow> rows;
  while (query.Step()) {
    rows.push_back(ReadRental(query));
  }
  std::sort(rows.begin(), rows.end(), [](const RentalRow& a, const RentalRow& b) { return a.id > b.id; });
  return rows;
}

std::vector<std::int64_t> JournalStore::HistoryIds(const HistoryFilter& filter) const {
  Statement query = FilteredQuery("id", filter);
  std::vector<std::int64_t> ids;
  while (query.Step()) {
    ids.push_back(query.Int(0));
  }
  std::sort(ids.begin(), ids.end(), std::greater<>());
  return ids;
}

std::vector<RentalRow> JournalStore::Rentals(const std::int64_t* ids, std::size_t count) const {
  std::vector<RentalRow> rows;
  rows.reserve(count);
  Statement query = db_.Prepare(Sql({"SELECT ", kRentalColumns, " FROM rentals WHERE id = ?1"}));
  for (std::size_t i = 0; i < count; ++i) {
    query.Reset();
    if (query.Bind(1, ids[i]).Step()) {
      rows.push_back(ReadRental(query));
    }
  }
  return rows;
}

Statement JournalStore::FilteredQuery(std::string_view columns, const HistoryFilter& filter) const {
  // Only the filters in use become conditions, so that the planner sees which index serves them (a
  // condition such as "?1 = '' OR ..." hides that). No ORDER BY: the rowid order would force a walk
  // over the whole table where an index holds every column asked for; the caller sorts what it gets.
  std::string sql = Sql({"SELECT ", columns, " FROM rentals WHERE 1"});
  if (!filter.phone.empty()) {
    sql += " AND instr(phone, ?1) > 0";
  }
  if (!filter.project.empty()) {
    sql += " AND (instr(project_name, ?2) > 0 OR instr(project_id, ?2) > 0)";
  }
  if (!filter.since.empty()) {
    sql += " AND rented_at >= ?3";
  }
  if (!filter.until.empty()) {
    sql += " AND rented_at < date(?4, '+1 day')";
  }
  if (filter.stillRented) {
    std::string running;
    for (const std::int64_t run : filter.runningRuns) {
      if (!running.empty()) {
        running += ',';
      }
      running += std::to_string(run);
    }
    sql += Sql({" AND (state = 'left' OR (", kUnansweredRelease,
                ") OR (state IN ('released', 'timed_out') AND release_outcome = 'refused') OR "
                "(state IN ('live', 'requested') AND run_id NOT IN (",
                running, ")))"});
  }
  Statement query = db_.Prepare(sql);
  query.Bind(1, filter.phone).Bind(2, filter.project).Bind(3, filter.since).Bind(4, filter.until);
  return query;
}

}  // namespace jiema::journal
