#pragma once

#include "journal/sqlite_db.h"

namespace jiema::journal {

// The schema version this program writes (PRAGMA user_version).
inline constexpr int kSchemaVersion = 2;

enum class SchemaResult {
  kCurrent,  // the schema is (now) the one this program writes
  kNewer,    // written by a newer program: left as it is
  kFailed,   // the file could not be read or changed
};

// Brings the schema of `db` from its stored version up to kSchemaVersion in one write transaction that
// also reads the stored version.
SchemaResult MigrateSchema(Database& db);

}  // namespace jiema::journal
