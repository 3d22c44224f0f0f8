// POSIX only: the per-user key of the saved password and the credentials file are private files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "account_fixture.h"
#include "app/credential_store.h"
#include "platform/profile_file.h"
#include "support/file_bytes.h"

namespace jiema {
namespace {

using testing::TempFolder;

mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
  return info.st_mode & 0777;
}

void WriteFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

// Sets an environment variable for the life of the object (nullptr: unset).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CredentialKeyFile, IsCreatedReadableByTheUserOnly) {
  TempFolder parent;
  const auto folder = parent.path() / "config" / "jiema";  // made on first save
  const CredentialStore store(folder);
  ASSERT_TRUE(store.Save("a@b.c", "pw"));
  EXPECT_EQ(ModeOf(folder / "jiema-credentials.key"), 0600);
  EXPECT_EQ(ModeOf(store.file()), 0600);
  EXPECT_EQ(ModeOf(folder), 0700);
  EXPECT_EQ(std::filesystem::file_size(folder / "jiema-credentials.key"), 32u);

  // Another key (another user, a lost key file) cannot open the blob, and the sealed text is no
  // password: the user is asked for it again.
  std::filesystem::remove(folder / "jiema-credentials.key");
  EXPECT_EQ(store.Load().password, "");
  EXPECT_EQ(store.Load().account, "a@b.c");
}

TEST(CredentialKeyFile, ADamagedKeyIsReplacedAndItsSealedPasswordIsNeverUsed) {
  TempFolder parent;
  const auto folder = parent.path() / "jiema";
  const CredentialStore store(folder);
  ASSERT_TRUE(store.Save("a@b.c", "pw"));
  const auto key = folder / "jiema-credentials.key";
  std::filesystem::resize_file(key, 5);

  // The sealed text is not a password: it reads as empty, so nothing sends it to the service.
  EXPECT_EQ(store.Load().account, "a@b.c");
  EXPECT_EQ(store.Load().password, "");

  // Signing in again seals under a new key that replaced the damaged one.
  ASSERT_TRUE(store.Save("a@b.c", "pw2"));
  EXPECT_EQ(std::filesystem::file_size(key), 32u);
  EXPECT_EQ(ModeOf(key), 0600);
  EXPECT_EQ(store.Load().password, "pw2");
}

TEST(CredentialKeyFile, APasswordThatCannotBeSealedIsReportedAndNotStored) {
  TempFolder parent;
  const auto folder = parent.path() / "jiema";
  std::filesystem::create_directories(folder / "jiema-credentials.key");  // no key can be written there
  const CredentialStore store(folder);
  EXPECT_FALSE(store.Save("a@b.c", "pw"));
  EXPECT_EQ(store.Load().account, "a@b.c");
  EXPECT_EQ(store.Load().password, "");
  EXPECT_TRUE(store.Save("a@b.c", ""));  // nothing to seal
}

TEST(ConfigFolder, AnExistingFolderOpenToOthersIsTightened) {
  TempFolder parent;
  const auto folder = parent.path() / "jiema";
  std::filesystem::create_directories(folder);
  chmod(folder.c_str(), 0755);
  chmod(parent.path().c_str(), 0755);
  const CredentialStore store(folder);
  EXPECT_EQ(store.Load().account, "");  // reading alone tightens it
  EXPECT_EQ(ModeOf(folder), 0700);

  chmod(folder.c_str(), 0775);
  ASSERT_TRUE(store.Save("a@b.c", "pw"));
  EXPECT_EQ(ModeOf(folder), 0700);
  EXPECT_EQ(ModeOf(parent.path()), 0755);  // a parent that exists is not ours to change
}

TEST(ConfigFolder, KeyAndCredentialsAreNeverReadThroughALink) {
  TempFolder parent;
  const auto folder = parent.path() / "jiema";
  const CredentialStore store(folder);
  ASSERT_TRUE(store.Save("a@b.c", "pw"));

  // A key someone else placed (or knows) behind a link is not used: a new key replaces the link.
  const auto elsewhere = parent.path() / "known.key";
  WriteFile(elsewhere, std::string(32, 'k'));
  chmod(elsewhere.c_str(), 0600);
  const auto key = folder / "jiema-credentials.key";
  std::filesystem::remove(key);
  std::filesystem::create_symlink(elsewhere, key);
  ASSERT_TRUE(store.Save("a@b.c", "pw2"));
  EXPECT_FALSE(std::filesystem::is_symlink(key));
  EXPECT_EQ(store.Load().password, "pw2");
  EXPECT_EQ(testing::FileBytes(elsewhere), std::string(32, 'k'));

  // Credentials behind a link read as missing.
  const auto other = parent.path() / "other.ini";
  std::filesystem::copy_file(store.file(), other);
  std::filesystem::remove(store.file());
  std::filesystem::create_symlink(other, store.file());
  EXPECT_EQ(store.Load().account, "");
}

TEST(ConfigFolder, AKeyOthersCouldReadIsReplacedAndCredentialsAreMadePrivate) {
  TempFolder parent;
  const auto folder = parent.path() / "jiema";
  const CredentialStore store(folder);
  ASSERT_TRUE(store.Save("a@b.c", "pw"));
  const auto key = folder / "jiema-credentials.key";
  const std::string oldKey = testing::FileBytes(key);

  chmod(store.file().c_str(), 0644);
  EXPECT_EQ(store.Load().account, "a@b.c");
  EXPECT_EQ(ModeOf(store.file()), 0600);

  chmod(key.c_str(), 0644);
  EXPECT_EQ(store.Load().password, "");  // sealed under a key that may be known
  ASSERT_TRUE(store.Save("a@b.c", "pw"));
  EXPECT_NE(testing::FileBytes(key), oldKey);
  EXPECT_EQ(ModeOf(key), 0600);
}

TEST(ConfigFolder, FilesAndFoldersOfAnotherUserAreRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs to hand a file to another user (root)";
  }
  constexpr uid_t kNobody = 65534;
  TempFolder parent;
  const auto folder = parent.path() / "jiema";
  const CredentialStore store(folder);
  ASSERT_TRUE(store.Save("a@b.c", "pw"));
  ASSERT_EQ(chown(store.file().c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(store.Load().account, "");

  ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  chmod(folder.c_str(), 0777);
  EXPECT_FALSE(store.Save("a@b.c", "pw"));
  EXPECT_NE(PrepareConfigFolder(folder).find("belongs to another user"), std::string::npos);
  EXPECT_EQ(ModeOf(folder), 0777);  // not ours to change
}

TEST(ConfigFolder, WithoutHomeItComesFromThePasswordDatabaseNeverTheCurrentFolder) {
  const ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    const ScopedEnv unset("HOME", home);
    const auto folder = ProgramConfigFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_EQ(folder.filename(), "jiema");
  }
  const ScopedEnv set("HOME", "/home/someone");
  EXPECT_EQ(ProgramConfigFolder(), std::filesystem::path("/home/someone/.config/jiema"));
}

}  // namespace
}  // namespace jiema

namespace jiema {
namespace {

// Whoever may change the certificate file (or its folder) chooses whom the program trusts.
TEST(TrustedFile, OnlyAFileAndFolderOthersCannotChangeMayAddCertificates) {
  TempFolder folder;
  const auto caFile = folder.path() / "ca.pem";
  WriteFile(caFile, "-----BEGIN CERTIFICATE-----\n");
  chmod(folder.path().c_str(), 0755);
  struct Case {
    mode_t file, folder;
    std::string why;
  } const cases[] = {
      {0644, 0755, ""},
      {0600, 0700, ""},
      {0664, 0755, "may be changed by other users"},
      {0646, 0755, "may be changed by other users"},
      {0644, 0775, "lies in a folder that other users may change"},
      {0644, 0777, "lies in a folder that other users may change"},
  };
  for (const Case& c : cases) {
    chmod(caFile.c_str(), c.file);
    chmod(folder.path().c_str(), c.folder);
    EXPECT_EQ(TrustedFileProblem(caFile), c.why) << std::oct << c.file << " " << c.folder;
  }
  chmod(folder.path().c_str(), 0755);
  // A link is judged by what it points to; a relative path is refused; a missing file is the
  // reader's to report.
  const auto open = folder.path() / "open.pem";
  WriteFile(open, "x");
  chmod(open.c_str(), 0666);
  std::filesystem::create_symlink(open, folder.path() / "link.pem");
  EXPECT_EQ(TrustedFileProblem(folder.path() / "link.pem"), "may be changed by other users");
  EXPECT_EQ(TrustedFileProblem("ca.pem"), "has no absolute path");
  EXPECT_EQ(TrustedFileProblem(folder.path() / "missing.pem"), "");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(caFile.c_str(), 65534, 65534), 0);
    chmod(caFile.c_str(), 0644);
    EXPECT_EQ(TrustedFileProblem(caFile), "belongs to another user");
  }
}

TEST(ConfigFolder, AnExistingJournalOpenToOthersIsTightened) {
  TempFolder parent;
  const auto folder = parent.path() / "jiema";
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  chmod(folder.c_str(), 0700);
  const auto journal = folder / "jiema-journal.db";
  for (const char* name : {"jiema-journal.db", "jiema-journal.db-wal", "jiema-journal.db-shm"}) {
    WriteFile(folder / name, "x");
    chmod((folder / name).c_str(), 0644);
  }
  const auto elsewhere = parent.path() / "elsewhere";
  WriteFile(elsewhere, "x");
  chmod(elsewhere.c_str(), 0666);
  std::filesystem::create_symlink(elsewhere, folder / "jiema-journal.db-journal");
  ASSERT_TRUE(PreparePrivateDataFile(journal));
  for (const char* name : {"jiema-journal.db", "jiema-journal.db-wal", "jiema-journal.db-shm"}) {
    EXPECT_EQ(ModeOf(folder / name), 0600) << name;
  }
  EXPECT_EQ(ModeOf(elsewhere), 0666);  // never through a link
}

}  // namespace
}  // namespace jiema
