// The SQLite the executables link (Debian's library on Linux, the cached static MinGW build on Windows)
// works the way the rental journal uses it, through the journal's own wrapper: serialized threading, WAL
// on a file whose path is not ASCII, a committed row seen by a second connection and after reopening,
// and no extension loading.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "journal/sqlite_db.h"

namespace jiema::journal {
namespace {

// The first column of the first row of `sql` as text; empty when there is none or the query fails.
std::string QueryText(const Database& db, std::string_view sql) {
  Statement statement = db.Prepare(sql);
  return statement.Step() ? statement.Text(0) : std::string();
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
  TempDbFolder(const TempDbFolder&) = delete;
  TempDbFolder& operator=(const TempDbFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(SqliteLink, InMemoryDatabaseIsSerializedAndRoundTripsBoundText) {
  EXPECT_EQ(sqlite3_threadsafe(), 1) << "connections are shared by worker threads";
  Database db;
  ASSERT_TRUE(db.Open(":memory:")) << db.LastError();
  ASSERT_TRUE(db.Execute("CREATE TABLE rental(phone TEXT NOT NULL, sms TEXT)"));

  // Outside text goes in as a bound value, never as SQL: quotes and Chinese text come back unchanged.
  const std::string sms = "【微信】验证码 456190'); DROP TABLE rental; --";
  EXPECT_TRUE(db.Prepare("INSERT INTO rental(phone, sms) VALUES('85266498320', ?1)").Bind(1, sms).Run());
  EXPECT_EQ(QueryText(db, "SELECT sms FROM rental WHERE phone = '85266498320'"), sms);
}

TEST(SqliteLink, WalFileUnderNonAsciiPathKeepsCommittedRows) {
  const TempDbFolder folder;
  const std::string name = Utf8(folder.path() / u8"记录.sqlite3");
  {
    Database writer;
    ASSERT_TRUE(writer.Open(name)) << writer.LastError();
    EXPECT_EQ(QueryText(writer, "PRAGMA journal_mode=WAL"), "wal");
    ASSERT_TRUE(writer.Execute("PRAGMA synchronous=NORMAL"));
    ASSERT_TRUE(writer.Execute(
        "BEGIN; CREATE TABLE rental(phone TEXT); INSERT INTO rental VALUES('8613800000000'); COMMIT"));
    // A second connection (the history view beside the writing worker) sees the commit while the
    // writer stays open.
    Database reader;
    ASSERT_TRUE(reader.Open(name)) << reader.LastError();
    EXPECT_EQ(QueryText(reader, "SELECT phone FROM rental"), "8613800000000");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / u8"记录.sqlite3-wal"));
  }
  Database reopened;
  ASSERT_TRUE(reopened.Open(name)) << reopened.LastError();
  EXPECT_EQ(QueryText(reopened, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryText(reopened, "SELECT count(*) FROM rental"), "1");
}

TEST(SqliteLink, SqlCannotLoadCode) {
  Database db;
  ASSERT_TRUE(db.Open(":memory:")) << db.LastError();
  EXPECT_FALSE(db.Execute("SELECT load_extension('jiema-nonexistent')"));
}

}  // namespace
}  // namespace jiema::journal
