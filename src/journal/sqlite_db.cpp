#include "journal/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace jiema::journal {

// The length is passed along, so the view needs no terminating NUL. Only the first SQL statement
// in the text is prepared.
Statement::Statement(sqlite3* db, std::string_view sql) {
  if (db != nullptr &&
      sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

Statement::Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go away
// before the statement runs.
Statement& Statement::Bind(int index, std::string_view text) {
  if (statement_ != nullptr) {
    // An empty view may have no data at all, which SQLite would bind as NULL instead of ''.
    sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
  }
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (statement_ != nullptr) {
    sqlite3_bind_int64(statement_, index, value);
  }
  return *this;
}

// False means either the end of the rows or an error. Stopping before the last row keeps the read
// open until Reset or destruction.
bool Statement::Step() {
  return statement_ != nullptr && sqlite3_step(statement_) == SQLITE_ROW;
}

bool Statement::Run() {
  if (statement_ == nullptr) {
    return false;
  }
  int result = sqlite3_step(statement_);
  // Rows are skipped, so SQL that returns some also runs to its end. The reset keeps the bindings;
  // Reset() clears them to NULL.
  while (result == SQLITE_ROW) {
    result = sqlite3_step(statement_);
  }
  sqlite3_reset(statement_);
  return result == SQLITE_DONE;
}

void Statement::Reset() {
  if (statement_ != nullptr) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
}

std::int64_t Statement::Int(int column) const {
  return statement_ != nullptr ? sqlite3_column_int64(statement_, column) : 0;
}

std::string Statement::Text(int column) const {
  if (statement_ == nullptr) {
    return {};
  }
  // The text is fetched before its byte count, so the count belongs to the UTF-8 form. A NULL
  // column gives an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text != nullptr
             ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
             : std::string();
}

Database::~Database() {
  // The v2 close waits for statements that are still alive, so a Statement may be destroyed after
  // its Database.
  sqlite3_close_v2(db_);
}

bool Database::Open(const std::string& utf8Path) {
  sqlite3_close_v2(std::exchange(db_, nullptr));
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(utf8Path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    openError_ = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    return false;
  }
  // Another process (a second client on the same journal) may hold the write lock for a moment.
  sqlite3_busy_timeout(db, 5000);
  db_ = db;
  return true;
}

bool Database::Execute(std::string_view sql) {
  return db_ != nullptr &&
         sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t Database::LastInsertId() const {
  return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0;
}

std::string Database::LastError() const {
  return db_ != nullptr ? sqlite3_errmsg(db_) : openError_;
}

}  // namespace jiema::journal
