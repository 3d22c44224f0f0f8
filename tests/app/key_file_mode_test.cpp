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

  // Another key (another user, a lost key file) cannot open the blob: the stored text comes back.
  std::filesystem::remove(folder / "jiema-credentials.key");
  EXPECT_NE(store.Load().password, "pw");
  EXPECT_FALSE(store.Load().password.empty());
}

}  // namespace
}  // namespace jiema
