// POSIX only: the mark of the running copy is a lock file that only this user can reach; secrets in
// memory stay out of core dumps.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "account_fixture.h"
#include "platform/process_control.h"

namespace jiema {
namespace {

using testing::TempFolder;

class InstanceLock : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = folder_.path() / "run";
    std::filesystem::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  static std::string UniqueName() { return "lock-test-" + std::to_string(std::random_device()()); }

  TempFolder folder_;
  std::filesystem::path runtime_;
};

TEST_F(InstanceLock, ANameAnotherUserCouldTakeDoesNotStopTheProgram) {
  const std::string name = UniqueName();
  // What any local user can do: bind the abstract socket name that marked the running copy before.
  const std::string abstract = "jiema-instance-" + std::to_string(getuid()) + "-" + name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, abstract.data(), abstract.size());
  const int squatter = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(squatter, 0);
  ASSERT_EQ(bind(squatter, reinterpret_cast<const sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size())),
            0);

  EXPECT_EQ(ClaimInstanceName(name), InstanceClaim::kFirst);
  EXPECT_EQ(ClaimInstanceName(name), InstanceClaim::kAlreadyRunning);  // the mark holds
  close(squatter);

  const auto lock = runtime_ / ("jiema-instance-" + name + ".lock");
  struct stat info {};
  ASSERT_EQ(lstat(lock.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());
}

TEST_F(InstanceLock, WithoutAPrivateRuntimeFolderTheConfigFolderHoldsIt) {
  chmod(runtime_.c_str(), 0777);  // open to everyone: not used
  setenv("XDG_CONFIG_HOME", (folder_.path() / "config").c_str(), 1);
  const std::string name = UniqueName();
  EXPECT_EQ(ClaimInstanceName(name), InstanceClaim::kFirst);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(
      std::filesystem::exists(folder_.path() / "config" / "jiema" / ("jiema-instance-" + name + ".lock")));
  EXPECT_TRUE(std::filesystem::is_empty(runtime_));
}

TEST_F(InstanceLock, ALinkInPlaceOfTheLockIsNotFollowed) {
  const std::string name = UniqueName();
  const auto target = folder_.path() / "elsewhere";
  std::filesystem::create_symlink(target, runtime_ / ("jiema-instance-" + name + ".lock"));
  EXPECT_EQ(ClaimInstanceName(name), InstanceClaim::kUnavailable);  // runs unguarded
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(SecretsInMemory, TheProcessIsNoLongerDumpable) {
  // In a child, so that this test program stays as it was.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool before = prctl(PR_GET_DUMPABLE) == 1;
    const bool switched = KeepSecretsOutOfDumps();
    _exit(before && switched && prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace jiema
