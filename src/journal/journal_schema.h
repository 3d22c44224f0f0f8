#pragma once

#include "journal/sqlite_db.h"

namespace jiema::journal {

// The schema version this program writes (PRAGMA user_version).
inline constexpr int kSchemaVersion = 2;

// Brings the schema of `db` from its stored version up to kSchemaVersion, one step per version, each
// in its own transaction. False when a step failed or the file is newer than this program.
bool MigrateSchema(Database& db);

}  // namespace jiema::journal
