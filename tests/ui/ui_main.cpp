// The UI tests drive the real windows, so wx runs for the whole test program with one event loop
// active on the main (window) thread.
#include <gtest/gtest.h>

#include "ui_driver.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  jiema::ui::testing::OnMissingControl([](const std::string& what) { ADD_FAILURE() << what; });
  return jiema::ui::testing::RunWithWindows(argc, argv, [] { return RUN_ALL_TESTS(); });
}
