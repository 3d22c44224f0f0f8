// Requests per second the simulated service answers on loopback: client threads polling get/message
// for rented numbers, once over keep-alive connections and once with a new connection per request
// (as the client's system-stack request routine does).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "servicesim.h"

namespace {

std::string Between(const std::string& text, const std::string& left, const std::string& right) {
  const std::size_t a = text.find(left);
  if (a == std::string::npos)
    return {};
  const std::size_t b = text.find(right, a + left.size());
  return b == std::string::npos ? std::string() : text.substr(a + left.size(), b - a - left.size());
}

double Run(int port, const std::string& token, const std::vector<std::string>& polls, int threads,
           bool keepAlive, double seconds) {
  std::atomic<long> done{0}, failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(keepAlive);
      client.set_tcp_nodelay(true);  // as curl and WinHTTP do
      const httplib::Headers headers{{"Authorization", "Bearer " + token}};
      for (std::size_t i = static_cast<std::size_t>(t); !stop.load(std::memory_order_relaxed); i += threads) {
        auto res = client.Post("/api/get/message", headers, polls[i % polls.size()],
                               "application/x-www-form-urlencoded");
        (res && res->status == 200 ? done : failed).fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& w : workers)
    w.join();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failed > 0)
    std::printf("  (%ld failed requests)\n", failed.load());
  return static_cast<double>(done.load()) / elapsed;
}

}  // namespace

int main() {
  jiema::sim::Options opt;
  opt.sms.kind = jiema::sim::SmsSchedule::Kind::kNever;
  jiema::sim::Simulator sim;
  if (!sim.Start(opt)) {
    std::fprintf(stderr, "cannot start: %s\n", sim.LastError().c_str());
    return 1;
  }
  httplib::Client client("127.0.0.1", sim.Port());
  const std::string token = Between(
      client.Post("/api/auth/login", "username=demo&password=demo123", "application/x-www-form-urlencoded")
          ->body,
      "token\":\"", "\"");
  std::vector<std::string> polls;
  for (int i = 0; i < 60; ++i) {
    auto res = client.Post(
        "/api/get/phone", {{"Authorization", "Bearer " + token}},
        "platform_id=10&project_id=1003&virtual=0&phone=&cny=", "application/x-www-form-urlencoded");
    const std::string body = res ? res->body : std::string();
    polls.push_back("platform_id=10&project_id=1003&phone=" + Between(body, "phone\":\"", "\"") +
                    "&order_id=" + Between(body, "order_id\":", "}") + "&project_name=&project_price=0.8");
  }
  std::printf("jiema-servicesim, get/message polls on loopback (%u cores)\n",
              std::thread::hardware_concurrency());
  for (int threads : {4, 16}) {
    std::printf("  %2d client threads, keep-alive:         %8.0f requests/s\n", threads,
                Run(sim.Port(), token, polls, threads, true, 3.0));
    std::printf("  %2d client threads, new connection each: %8.0f requests/s\n", threads,
                Run(sim.Port(), token, polls, threads, false, 3.0));
  }
  std::printf("  requirement: at least 2000 requests/s\n");
  sim.Stop();
  return 0;
}
