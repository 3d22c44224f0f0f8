/*
 * Checks the credential file and the Base64 coding of its password. The store works on a real file
 * in a temporary folder. Some tests go round Save and write the password entry directly, to see
 * how Load treats plain, damaged or foreign values.
 */
#include "app/credential_store.h"

#include "account_fixture.h"
#include "app/base64.h"
#include "platform/profile_file.h"
#include "support/file_bytes.h"

namespace jiema {
namespace {

using testing::L;
using testing::TempFolder;

using testing::FileBytes;

TEST(CredentialStore, RoundTripKeepsThePasswordOutOfTheFile) {
  TempFolder folder;
  const CredentialStore store(folder.path());
  // A missing file reads as empty credentials, not as a failure.
  EXPECT_EQ(store.Load().account, "");  // no file yet
  ASSERT_TRUE(store.Save(L("张三@例子.cn"), L("口令 p@ss=&%")));
  const SavedCredentials saved = store.Load();
  EXPECT_EQ(saved.account, L("张三@例子.cn"));
  EXPECT_EQ(saved.password, L("口令 p@ss=&%"));

  // The file is code-page-936 text: section 接码, keys 账号 and 密码; the password is Base64 text.
  const std::string bytes = FileBytes(store.file());
  EXPECT_NE(bytes.find(L("[接码]")), std::string::npos);
  EXPECT_NE(bytes.find(L("账号=张三@例子.cn")), std::string::npos);
  EXPECT_EQ(bytes.find(L("口令")), std::string::npos);
  const std::string stored = ReadIniValue(store.file(), L("接码"), L("密码"));
  EXPECT_TRUE(Base64Decode(stored).has_value()) << stored;

  // Saving again replaces the values instead of adding lines.
  ASSERT_TRUE(store.Save("b@c.d", "second"));
  EXPECT_EQ(store.Load().password, "second");
  EXPECT_EQ(FileBytes(store.file()).find(L("张三")), std::string::npos);
}

TEST(CredentialStore, PlainPasswordOfAnEarlierWriteIsStillRead) {
  TempFolder folder;
  const CredentialStore store(folder.path());
  // A plain password, one that happens to be Base64, and one that is Base64 of garbage.
  for (const std::string& plain : {std::string("hunter2"), std::string("abcd"), Base64Encode("not a blob")}) {
    // "hunter2" has seven characters and so is no Base64; the other two decode, but not to the
    // sealed form. Load returns all three as they stand.
    ASSERT_TRUE(WriteIniValue(store.file(), L("接码"), L("密码"), plain));
    EXPECT_EQ(store.Load().password, plain);
  }
}

TEST(CredentialStore, ASealedPasswordThatCannotBeOpenedIsNeverUsedAsItStands) {
  TempFolder folder;
  const CredentialStore store(folder.path());
  ASSERT_TRUE(store.Save("a", "secret"));
  auto blob = Base64Decode(ReadIniValue(store.file(), L("接码"), L("密码")));
  ASSERT_TRUE(blob.has_value());
  // XOR with a non-zero value is sure to change the byte. Load must then give an empty password,
  // not the Base64 text, while the account stays readable.
  blob->back() = static_cast<char>(blob->back() ^ 0x5a);  // damaged, still in the sealed form
  const std::string damaged = Base64Encode(*blob);
  ASSERT_TRUE(WriteIniValue(store.file(), L("接码"), L("密码"), damaged));
  EXPECT_EQ(store.Load().account, "a");
  EXPECT_EQ(store.Load().password, "");
}

TEST(CredentialStore, EmptyPasswordStaysEmpty) {
  TempFolder folder;
  const CredentialStore store(folder.path());
  ASSERT_TRUE(store.Save("a", ""));
  EXPECT_EQ(store.Load().password, "");
}

TEST(Base64, RoundTripAndStrictDecoding) {
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                   std::string("\x00\xff\x10\x80", 4)}) {
    // Lengths zero to three cover each padding case; the last sample passes its length because it
    // begins with a zero byte.
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
  }
  // The first three bytes give Zm9v; the single b left over gives Yg and two padding signs.
  EXPECT_EQ(Base64Encode("foob"), "Zm9vYg==");
  // In turn: a length that is no multiple of four, a character outside the alphabet, data after
  // padding, padding in front, and padding before the last group.
  for (const char* bad : {"Zm9", "Zm9v!A==", "Zg=a", "=Zm9", "Zm==Zm9v"}) {
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace jiema
