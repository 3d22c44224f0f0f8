/*
 * Gives each test its own simulated service and runs the built client against it as a child
 * process. SetUp starts the service, writes a settings file naming its port and fills
 * `environment`, which Start hands to the child, so a test that needs other settings changes that
 * map before starting one. Run waits for the exit and returns code and output, while the service's
 * ledger and request log show the same exchange from the other side.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "json_lite.h"
#include "servicesim.h"

namespace jiema::testing {

// jiema-cli as built, pointed at a simulated service on 127.0.0.1 through its settings file
// (JIEMA_SETTINGS) and at a configuration folder of its own (XDG_CONFIG_HOME).
class CliAgainstService : public ::testing::Test {
 protected:
  struct Result {
    // Stays -1 when the child could not be started.
    int code = -1;
    std::string out;
    std::string err;
  };

  void SetUp() override {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, and the counter keeps tests within one
    // process apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("jiema-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    sim::Options options;
    options.sms.kind = sim::SmsSchedule::Kind::kOnCommand;
    ASSERT_TRUE(service.Start(options)) << service.LastError();
    const std::string host = "127.0.0.1:" + std::to_string(service.Port());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // child reads it. The port is known only once the service has started.
    std::ofstream(folder_ / "settings.ini") << "[settings]\nApiBaseUrl = http://" << host
                                            << "\nVersionCheckUrl = " << host << "/api/version/check\n"
                                            << "ShopUrl = http://shop.jiema.test/buy\n";
    environment = {{"JIEMA_SETTINGS", (folder_ / "settings.ini").string()},
                   {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                   {"TERM", "dumb"}};
  }

  void TearDown() override {
    service.Stop();
    // With an error code remove_all reports a failed deletion instead of throwing, so a leftover
    // folder does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path ConfigFolder() const { return folder_ / "config" / "jiema"; }

  bool Start(ChildProcess& child, const std::vector<std::string>& args, const std::string& input = "") {
    return child.Start(JIEMA_CLI_PATH, args, environment, input);
  }

  Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    ChildProcess child;
    Result result;
    if (!Start(child, args, input)) {
      return result;
    }
    result.code = child.Wait(std::chrono::seconds(90));
    result.out = child.Stdout();
    result.err = child.Stderr();
    return result;
  }

  void LogIn() {
    const Result login = Run({"login", "--user", "demo", "--password", "demo123"});
    ASSERT_EQ(login.code, 0) << login.err;
    // Drops the login's own requests, so that Requests() returns what the test itself caused.
    service.ClearRequestLog();
  }

  // Every line of `out` as JSON; a line that is no JSON fails the test.
  static std::vector<Json> JsonLines(const std::string& out) {
    std::vector<Json> lines;
    std::size_t start = 0;
    while (start < out.size()) {
      const auto end = out.find('\n', start);
      // Without a final newline `end` is npos and substr stops at the end of the text: "a\nb"
      // gives "a", then "b".
      const std::string line = out.substr(start, end - start);
      start = end == std::string::npos ? out.size() : end + 1;
      const auto parsed = Json::Parse(line);
      EXPECT_TRUE(parsed.has_value()) << "not JSON: " << line;
      if (parsed) {
        lines.push_back(*parsed);
      }
    }
    return lines;
  }

  std::vector<sim::LoggedRequest> Requests(std::string_view path) const {
    std::vector<sim::LoggedRequest> found;
    for (const auto& request : service.RequestLog()) {
      if (request.target == path) {
        found.push_back(request);
      }
    }
    return found;
  }

  // The order of `phone` in `ledger`, which must outlive the result.
  const sim::OrderRecord* Order(std::vector<sim::OrderRecord>&& ledger,
                                const std::string& phone) const = delete;
  // The result points into `ledger`, so the deleted overload above keeps a temporary such as
  // service.Ledger() from compiling here. Null when no order matches; the earliest entry when a
  // number was rented twice.
  const sim::OrderRecord* Order(const std::vector<sim::OrderRecord>& ledger, const std::string& phone) const {
    for (const auto& order : ledger) {
      if (order.phone == phone) {
        return &order;
      }
    }
    return nullptr;
  }

  sim::Simulator service;
  std::map<std::string, std::string> environment;

 private:
  std::filesystem::path folder_;
};

}  // namespace jiema::testing
