#include "chaos_nginx.h"

#include <map>
#include <set>

#include "chaos_requests.h"
#include "platform/http_transport.h"
#include "text/reply_text.h"

namespace jiema::chaos {
namespace {

const std::string kCerts = JIEMA_TEST_CERT_DIR;

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The digits of a phone, from a form body's field (percent-encoded) or as the client holds it.
std::string PhoneDigits(std::string_view text) {
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      c = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    }
    if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  return digits;
}

}  // namespace

bool StartFront(const ChaosConfig& config, int servicePort, test::NginxProxy& front, std::string& error) {
  if (test::NginxProxy::Program().empty()) {
    error = "nginx is not installed";
    return false;
  }
  test::NginxOptions options;
  options.upstreamPort = servicePort;
  options.certificateFile = kCerts + "/proxy.pem";
  options.keyFile = kCerts + "/proxy.key";
  options.keepaliveRequests = config.frontKeepaliveRequests;
  options.keepaliveTimeout = config.frontKeepaliveTimeout;
  if (!front.Start(options)) {
    error = front.error();
    return false;
  }
  if (!platform::SetAdditionalTrustedCaFile(kCerts + "/proxy_ca.pem")) {
    error = "the CA of nginx's certificate cannot be read";
    return false;
  }
  return true;
}

void CheckFrontLog(const std::vector<test::NginxLogged>& logged,
                   const std::vector<sim::LoggedRequest>& serviceLog, const RecordingRequests& requests,
                   ChaosFigures& figures) {
  auto problem = [&](std::string text) { figures.problems.push_back(std::move(text)); };
  std::map<std::string, int> byPath;
  std::map<std::string, std::map<std::string, int>> byPhone;  // path, the phone's digits: requests
  std::map<int, int> statuses;
  std::set<long> connections;
  for (const test::NginxLogged& entry : logged) {
    ++byPath[entry.path];
    ++statuses[entry.status];
    connections.insert(entry.connection);
    ++byPhone[entry.path][PhoneDigits(TextBetween(entry.body + "&", "phone=", "&"))];
  }
  figures.frontRequests = static_cast<int>(logged.size());
  figures.frontConnections = static_cast<int>(connections.size());
  figures.frontStatuses.assign(statuses.begin(), statuses.end());

  if (byPath["/api/get/phone"] > requests.RentCalls()) {
    problem("nginx logged " + std::to_string(byPath["/api/get/phone"]) + " rents for " +
            std::to_string(requests.RentCalls()) + " rent calls (a rent sent twice)");
  }
  using Kind = RecordingRequests::Kind;
  const std::pair<const char*, Kind> perNumber[] = {{"/api/get/message", Kind::kGetMessage},
                                                    {"/api/cancel/phone", Kind::kCancelPhone},
                                                    {"/api/black/phone", Kind::kBlackPhone}};
  for (const auto& [path, kind] : perNumber) {
    std::map<std::string, int> made;
    for (const auto& [phone, calls] : requests.CallsByPhone(kind)) {
      made[PhoneDigits(phone)] += calls;
    }
    for (const auto& [phone, count] : byPhone[path]) {
      if (count > made[phone]) {
        problem(std::string(path) + ": nginx logged " + std::to_string(count) + " requests of " + phone +
                ", the client made " + std::to_string(made[phone]) + " (a request sent twice)");
      }
    }
  }

  std::map<std::string, int> received;
  for (const sim::LoggedRequest& request : serviceLog) {
    ++received[request.target.substr(0, request.target.find('?'))];
  }
  for (const auto& [path, count] : received) {
    if (count > byPath[path]) {
      problem(path + ": the service received " + std::to_string(count) + " requests, nginx logged " +
              std::to_string(byPath[path]) + " (passed on twice)");
    }
  }
}

}  // namespace jiema::chaos
