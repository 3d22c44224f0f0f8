#include "journal/journal_schema.h"

#include <array>
#include <string>
#include <string_view>

namespace jiema::journal {
namespace {

// Step i brings the schema from version i to version i + 1. Steps are never edited once released:
// a change of the schema is a new step.
constexpr std::array<std::string_view, kSchemaVersion> kSteps{{
    R"sql(
CREATE TABLE runs(
  id INTEGER PRIMARY KEY,
  account TEXT NOT NULL,
  slot INTEGER NOT NULL,
  started TEXT NOT NULL,
  ended TEXT);
CREATE TABLE rentals(
  id INTEGER PRIMARY KEY,
  run_id INTEGER NOT NULL REFERENCES runs(id),
  rented_at TEXT NOT NULL,
  account TEXT NOT NULL,
  panel INTEGER NOT NULL,
  platform_id INTEGER NOT NULL,
  project_id TEXT NOT NULL,
  project_name TEXT NOT NULL,
  price TEXT NOT NULL,
  country TEXT NOT NULL,
  phone TEXT NOT NULL,
  order_id TEXT NOT NULL,
  polls INTEGER NOT NULL DEFAULT 0,
  code TEXT NOT NULL DEFAULT '',
  sms TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT 'live',
  return_kind TEXT NOT NULL DEFAULT '',
  return_reply TEXT NOT NULL DEFAULT '',
  returned INTEGER NOT NULL DEFAULT 0,
  release_reason TEXT NOT NULL DEFAULT '',
  release_outcome TEXT NOT NULL DEFAULT '',
  release_attempts INTEGER NOT NULL DEFAULT 0,
  ended_at TEXT);
CREATE INDEX rentals_by_phone ON rentals(phone, id);
CREATE INDEX rentals_by_run ON rentals(run_id, state);
CREATE INDEX runs_open ON runs(account, ended);
)sql",
    // The history's filters read an index each instead of the whole table: the project filter looks
    // through the names and ids alone, the day filter seeks to its first day.
    R"sql(
CREATE INDEX rentals_by_project ON rentals(project_name, project_id);
CREATE INDEX rentals_by_day ON rentals(rented_at);
)sql",
}};

int StoredVersion(Database& db) {
  Statement query = db.Prepare("PRAGMA user_version");
  return query.Step() ? static_cast<int>(query.Int(0)) : -1;
}

}  // namespace

SchemaResult MigrateSchema(Database& db) {
  // The version is read inside the write transaction: another process opening the same file at the same
  // moment either finished its migration before (and this one finds the file up to date) or waits for
  // this one to finish.
  if (!db.Execute("BEGIN IMMEDIATE")) {
    return SchemaResult::kFailed;
  }
  int version = StoredVersion(db);
  if (version < 0 || version > kSchemaVersion) {
    db.Execute("ROLLBACK");
    return version < 0 ? SchemaResult::kFailed : SchemaResult::kNewer;  // left as it is
  }
  for (; version < kSchemaVersion; ++version) {
    if (!db.Execute(kSteps[static_cast<std::size_t>(version)]) ||
        !db.Execute("PRAGMA user_version = " + std::to_string(version + 1))) {
      db.Execute("ROLLBACK");
      return SchemaResult::kFailed;
    }
  }
  if (!db.Execute("COMMIT")) {
    db.Execute("ROLLBACK");
    return SchemaResult::kFailed;
  }
  return SchemaResult::kCurrent;
}

}  // namespace jiema::journal
