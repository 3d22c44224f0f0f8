#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include "rental/journal_port.h"

namespace jiema::testing {

// A folder of its own for each test's journal, removed afterwards.
class JournalFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    folder_ =
        std::filesystem::temp_directory_path() /
        ("jiema-journal-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::filesystem::path& Folder() const { return folder_; }
  std::string File() const {
    const std::u8string utf8 = (folder_ / "jiema-journal.db").u8string();
    return std::string(utf8.begin(), utf8.end());
  }

 public:
  // A rent as the request port reports it (local code page; these texts are ASCII).
  static RentRecord Rent(std::string phone, std::string orderId, int panel = 1) {
    RentRecord record;
    record.panel = panel;
    record.platformId = panel == 2 ? 3 : 8;
    record.projectId = panel == 2 ? "7" : "P1";
    record.projectName = "WeChat";
    record.price = "1.5";
    record.country = panel == 2 ? "US" : "C1";
    record.phone = std::move(phone);
    record.orderId = std::move(orderId);
    return record;
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace jiema::testing
