// Shared helpers of the simulated-service tests: a started simulator, a plain HTTP client, and the
// way the client reads replies (escapes decoded, then marker searches).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "servicesim.h"

namespace jiema::sim::testing {

// Decodes the escapes of a JSON reply as the client's reply reader does (\uXXXX, \/, \", \\, ...),
// giving UTF-8 text.
std::string ClientView(const std::string& reply);
// Text between the first `left` and the next `right` after it; empty when either is missing.
std::string Between(const std::string& text, const std::string& left, const std::string& right);
// Every piece from each `left` to the next `right` (exclusive), with `suffix` appended.
std::vector<std::string> BetweenAll(const std::string& text, const std::string& left,
                                    const std::string& right, const std::string& suffix = "");
std::string PercentEncode(const std::string& bytes);
// Sends `request` as it stands on a new connection and returns every byte until the server closes.
std::string RawExchange(int port, const std::string& request);

class SimTest : public ::testing::Test {
 protected:
  // Started with the control interface on and SMS only on command; tests adjust `options_` and call
  // Restart() when they need something else.
  void SetUp() override;
  void TearDown() override {
    client_.reset();  // closes the keep-alive connection, so Stop() need not wait it out
    sim_.Stop();
  }
  void Restart();

  httplib::Result Get(const std::string& path, const std::string& token = "");
  httplib::Result Post(const std::string& path, const std::string& body, const std::string& token = "");
  // The reply body of a POST as the client sees it (ClientView); empty on a transport failure.
  std::string PostView(const std::string& path, const std::string& body, const std::string& token = "");
  std::string Login(const std::string& user = "demo", const std::string& password = "demo123");
  // Rents a number; returns the raw reply.
  std::string Rent(const std::string& token, const std::string& body);

  Options options_;
  Simulator sim_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace jiema::sim::testing
