#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace jiema::journal {

// A prepared statement. Values are bound by position (1-based), never spliced into the SQL text.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Valid() const { return statement_ != nullptr; }
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  // Runs one step: true while a row is available (Step) / when the statement completed (Run).
  bool Step();
  bool Run();
  // Clears the bindings' use so the statement can run again.
  void Reset();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// An open database file; every call reports failure as a value.
class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating when missing) the file at `utf8Path`. False when it cannot be opened.
  bool Open(const std::string& utf8Path);
  bool IsOpen() const { return db_ != nullptr; }
  // Runs SQL without parameters (schema, pragmas, transactions).
  bool Execute(std::string_view sql);
  Statement Prepare(std::string_view sql) const { return Statement(db_, sql); }
  std::int64_t LastInsertId() const;
  std::string LastError() const;

 private:
  sqlite3* db_ = nullptr;
  std::string openError_ = "not open";
};

}  // namespace jiema::journal
