// The SQLite the executables link (Debian's library on Linux, the cached static MinGW build on Windows)
// works the way the rental journal will use it: serialized threading, WAL on a file whose path is not
// ASCII, a committed row seen by a second connection and after reopening, and no extension loading.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

Db Open(const std::string& utf8Name) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(utf8Name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw);
  EXPECT_EQ(rc, SQLITE_OK) << (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory");
  return rc == SQLITE_OK ? std::move(db) : Db{};
}

int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The first column of the first row of `sql` as text; empty when there is none or the query fails.
std::string QueryText(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
    return {};
  std::string text;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* chars = sqlite3_column_text(stmt, 0);
    if (chars != nullptr)
      text = reinterpret_cast<const char*>(chars);
  }
  sqlite3_finalize(stmt);
  return text;
}

std::string Utf8(const std::filesystem::path& path) {
  const auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

class TempDbFolder {
 public:
  TempDbFolder() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("jiema-sqlite-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDbFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(SqliteLink, InMemoryDatabaseIsSerializedAndRoundTripsBoundText) {
  EXPECT_EQ(sqlite3_threadsafe(), 1) << "connections are shared by worker threads";
  const Db db = Open(":memory:");
  ASSERT_TRUE(db);
  ASSERT_EQ(Exec(db.get(), "CREATE TABLE rental(phone TEXT NOT NULL, sms TEXT)"), SQLITE_OK);

  // Outside text goes in as a bound value, never as SQL: quotes and Chinese text come back unchanged.
  const std::string sms = "【微信】验证码 456190'); DROP TABLE rental; --";
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), "INSERT INTO rental(phone, sms) VALUES('85266498320', ?1)", -1,
                               &insert, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(insert, 1, sms.c_str(), static_cast<int>(sms.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  EXPECT_EQ(QueryText(db.get(), "SELECT sms FROM rental WHERE phone = '85266498320'"), sms);
}

TEST(SqliteLink, WalFileUnderNonAsciiPathKeepsCommittedRows) {
  const TempDbFolder folder;
  const std::string name = Utf8(folder.path() / u8"记录.sqlite3");
  {
    const Db writer = Open(name);
    ASSERT_TRUE(writer);
    EXPECT_EQ(QueryText(writer.get(), "PRAGMA journal_mode=WAL"), "wal");
    ASSERT_EQ(Exec(writer.get(), "PRAGMA synchronous=NORMAL"), SQLITE_OK);
    ASSERT_EQ(Exec(writer.get(),
                   "BEGIN; CREATE TABLE rental(phone TEXT); INSERT INTO rental VALUES('8613800000000');"
                   "COMMIT"),
              SQLITE_OK);
    // A second connection (the history view beside the writing worker) sees the commit while the
    // writer stays open.
    const Db reader = Open(name);
    ASSERT_TRUE(reader);
    EXPECT_EQ(QueryText(reader.get(), "SELECT phone FROM rental"), "8613800000000");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / u8"记录.sqlite3-wal"));
  }
  const Db reopened = Open(name);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(QueryText(reopened.get(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryText(reopened.get(), "SELECT count(*) FROM rental"), "1");
}

TEST(SqliteLink, SqlCannotLoadCode) {
  const Db db = Open(":memory:");
  ASSERT_TRUE(db);
  char* error = nullptr;
  EXPECT_NE(sqlite3_exec(db.get(), "SELECT load_extension('jiema-nonexistent')", nullptr, nullptr, &error),
            SQLITE_OK);
  sqlite3_free(error);
}

}  // namespace
