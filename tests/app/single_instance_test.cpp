// The single-instance guard between real processes: this test program starts itself again as the
// "second copy" (see main below).
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "app/local_text.h"
#include "support/fake_ui.h"
#include "support/file_bytes.h"

namespace {

std::string gSelf;  // how to start this program again

// The port of the second copy: it writes what it would show into a file and ends for real.
class RecordingExitUi : public jiema::testing::FakeUi {
 public:
  explicit RecordingExitUi(std::string file) : file_(std::move(file)) {}
  void ShowMessage(std::string_view text, std::string_view title) override {
    std::ofstream(file_, std::ios::binary) << title << "|" << text;
  }
  void EndProgram(int exitCode) override { std::exit(exitCode); }

 private:
  std::string file_;
};

int RunSecondCopy(const std::string& name, const std::string& file) {
  RecordingExitUi ui(file);
  if (jiema::EnsureSingleInstance(name, jiema::Local("请勿重复开启"), ui)) {
    std::ofstream(file, std::ios::binary) << "passed";
    return 3;
  }
  return 4;  // the real port never returns
}

std::string ReadAll(const std::string& file) {
  return jiema::testing::FileBytes(file);
}

std::string UniqueName() {
  return "jiema-single-instance-test-" + std::to_string(std::random_device()());
}

// Runs the second copy to the end; returns its exit status as std::system reports it (0 = exit 0).
int StartSecondCopy(const std::string& name, const std::string& file) {
  std::remove(file.c_str());
  // Only the program is quoted: cmd.exe strips the outer quotes of a line with more than two.
  const std::string command = "\"" + gSelf + "\" --second-copy " + name + " " + file;
  return std::system(command.c_str());
}

TEST(SingleInstance, NameIsTheFixedDigest) {
  EXPECT_EQ(jiema::DefaultInstanceName(), "917b41c1b5ace220c8b4dcacd5857727");
}

TEST(SingleInstance, SecondCopyIsToldAndEndsWithExitCodeZero) {
  const std::string name = UniqueName();
  const std::string file = name + ".out";
  jiema::testing::FakeUi first;
  ASSERT_TRUE(jiema::EnsureSingleInstance(name, "unused", first));  // this process is the first copy
  EXPECT_TRUE(first.events.empty());

  EXPECT_EQ(StartSecondCopy(name, file), 0);
  EXPECT_EQ(ReadAll(file), jiema::Local("友情提醒:|请勿重复开启"));
  std::remove(file.c_str());
}

TEST(SingleInstance, NameIsFreeAgainWhenTheFirstCopyHasEnded) {
  const std::string name = UniqueName();
  const std::string file = name + ".out";
  for (int run = 0; run < 2; ++run) {
    EXPECT_NE(StartSecondCopy(name, file), 0);
    EXPECT_EQ(ReadAll(file), "passed");
  }
  std::remove(file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--second-copy") {
    return RunSecondCopy(argv[2], argv[3]);
  }
  gSelf = argv[0];
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
