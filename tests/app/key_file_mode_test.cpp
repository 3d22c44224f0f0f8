// POSIX only: the per-user key of the saved password and the credentials file are private files.
#include <sys/stat.h>

#include "account_fixture.h"
#include "app/credential_store.h"

namespace jiema {
namespace {

using testing::TempFolder;

mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
  return info.st_mode & 0777;
}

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

}  // namespace
}  // namespace jiema
