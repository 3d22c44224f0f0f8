// Panel two behind nginx: N numbers (default 200) polling at the real 3 s wait, SMS never arriving,
// first straight to the simulated service over HTTPS, then through nginx terminating TLS in front of
// its plain HTTP port, with idle time-outs of 1, 2 and 3 s (and 1 s with 3 requests a connection).
// The service runs in a child process (on another CPU when there is one), nginx in its own, and the
// client is pinned to CPU 0, so the CPU figures are the client's own. Prints for each run the polls
// lost (made by the client, not received by the service, or answered by no reply), the rents sent
// twice (received by the service beyond the client's rent calls), nginx's requests per connection and
// the client's CPU per poll against the direct run. Last, the time from a version check that
// trickles 2 bytes a second to the end of the version gate (its five attempts and pauses).
//   behind_nginx_bench [numbers] [measured seconds] [only run: 0 direct, 1..4 behind nginx, 5 the gate]
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/account_service.h"
#include "app/settings.h"
#include "app/version_gate.h"
#include "bench_service_data.h"
#include "net_http/capture_server.h"
#include "platform/http_transport.h"
#include "rental/catalogue_search.h"
#include "rental/panel_two_task.h"
#include "rental/rental_lifetime.h"
#include "rental/service_requests.h"
#include "service/http_routines.h"
#include "service/number_api_client.h"
#include "servicesim.h"
#include "support/nginx_proxy.h"
#include "window/main_window_handlers.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kCerts = JIEMA_BENCH_CERT_DIR;

struct Mode {
  const char* name;
  bool nginx;
  const char* keepaliveTimeout;
  int keepaliveRequests;  // nginx's default is 1000
};

const Mode kModes[] = {
    {"direct HTTPS", false, "", 0},
    {"nginx, keepalive_timeout 1s", true, "1s", 1000},
    {"nginx, keepalive_timeout 2s", true, "2s", 1000},
    {"nginx, keepalive_timeout 3s", true, "3s", 1000},
    {"nginx, keepalive_timeout 1s, keepalive_requests 3", true, "1s", 3},
};

// What the service received, told by the child when it stops.
struct Received {
  int rents = 0;
  int polls = 0;
  int orders = 0;
};

// A service child, forked before the client starts any thread.
struct Service {
  pid_t pid = -1;
  int port = 0;
  int stopPipe = -1;
  int resultPipe = -1;
  std::string certFile;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void PinTo(int first, int last) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = first; cpu <= last; ++cpu) {
    CPU_SET(cpu, &set);
  }
  sched_setaffinity(0, sizeof(set), &set);
}

int LastCpu() {
  return std::max(0, static_cast<int>(std::thread::hardware_concurrency()) - 1);
}

int RunService(int portPipe, int stopPipe, int resultPipe, bool https, const std::string& certFile,
               int numbers) {
  PinTo(std::min(1, LastCpu()), std::min(1, LastCpu()));
  const std::string data = jiema::bench::PanelTwoDataFile(numbers);
  jiema::sim::Options options;
  options.dataFile = data;
  options.sms.kind = jiema::sim::SmsSchedule::Kind::kNever;
  options.https = https;
  options.certOut = https ? certFile : std::string();
  options.keepAliveTimeoutS = 5;
  options.readTimeoutS = 60;
  options.requestLogLimit = 1000000;
  jiema::sim::Simulator simulator;
  const bool started = !data.empty() && simulator.Start(options);
  const int port = !started ? 0 : https ? simulator.HttpsPort() : simulator.Port();
  if (write(portPipe, &port, sizeof port) != sizeof port || port == 0) {
    return 1;
  }
  char byte = 0;
  while (read(stopPipe, &byte, 1) > 0) {
  }
  Received received;
  for (const jiema::sim::LoggedRequest& request : simulator.RequestLog()) {
    received.rents += request.target == "/api/get/phone" ? 1 : 0;
    received.polls += request.target == "/api/get/message" ? 1 : 0;
  }
  received.orders = static_cast<int>(simulator.Ledger().size());
  simulator.Stop();
  unlink(data.c_str());
  return write(resultPipe, &received, sizeof received) == sizeof received ? 0 : 1;
}

// `others`: the services forked before, whose pipe ends the child must not hold (a stop pipe's end
// kept open in another child would never let that service see the parent close it).
Service ForkService(bool https, int numbers, int serial, const std::vector<Service>& others) {
  Service service;
  service.certFile = "/tmp/behind_nginx_bench_ca_" + std::to_string(getpid()) + "_" + std::to_string(serial);
  int portPipe[2], stopPipe[2], resultPipe[2];
  if (pipe(portPipe) != 0 || pipe(stopPipe) != 0 || pipe(resultPipe) != 0) {
    return service;
  }
  service.pid = fork();
  if (service.pid == 0) {
    for (const Service& other : others) {
      close(other.stopPipe);
      close(other.resultPipe);
    }
    close(portPipe[0]);
    close(resultPipe[0]);
    close(stopPipe[1]);
    _exit(RunService(portPipe[1], stopPipe[0], resultPipe[1], https, service.certFile, numbers));
  }
  close(portPipe[1]);
  close(stopPipe[0]);
  close(resultPipe[1]);
  if (read(portPipe[0], &service.port, sizeof service.port) != sizeof service.port) {
    service.port = 0;
  }
  close(portPipe[0]);
  service.stopPipe = stopPipe[1];
  service.resultPipe = resultPipe[0];
  return service;
}

Received StopService(Service& service) {
  Received received;
  close(service.stopPipe);
  if (read(service.resultPipe, &received, sizeof received) != sizeof received) {
    received = {-1, -1, -1};
  }
  close(service.resultPipe);
  int status = 0;
  waitpid(service.pid, &status, 0);
  unlink(service.certFile.c_str());
  return received;
}

// Counts the rent and poll calls, and the polls that came back with no reply.
class CountingNumbers : public jiema::ObservedNumberRequests {
 public:
  using ObservedNumberRequests::ObservedNumberRequests;
  std::atomic<int> rents{0}, polls{0}, pollsUnanswered{0};

 private:
  void Sending(Kind kind, std::string_view) override {
    (kind == Kind::kGetPhone ? rents : kind == Kind::kGetMessage ? polls : ignored_)++;
  }
  void Observe(Kind kind, std::string_view, const std::string& reply) override {
    if (kind == Kind::kGetMessage && reply.empty()) {
      ++pollsUnanswered;
    }
  }
  std::atomic<int> ignored_{0};
};

class NoUi : public jiema::RentalUi {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  void SetClipboard(const std::string&) override {}
  bool Confirm(const std::string&) override { return true; }
};

struct Figures {
  int rows = 0;
  int rents = 0, polls = 0, pollsUnanswered = 0;
  Received received;
  int frontRequests = 0, frontConnections = 0, resumedConnections = 0;
  double cpuPerPollUs = 0;
  int measuredPolls = 0;
};

Figures RunOnce(const Mode& mode, Service& service, int numbers, int seconds) {
  Figures f;
  jiema::test::NginxProxy front;
  std::string base = "https://127.0.0.1:" + std::to_string(service.port);
  if (mode.nginx) {
    // nginx on the CPUs other than the client's.
    PinTo(std::min(1, LastCpu()), LastCpu());
    jiema::test::NginxOptions options;
    options.upstreamPort = service.port;
    options.certificateFile = kCerts + "/proxy.pem";
    options.keyFile = kCerts + "/proxy.key";
    options.keepaliveRequests = mode.keepaliveRequests;
    options.keepaliveTimeout = mode.keepaliveTimeout;
    options.workerConnections = 4096;
    if (!front.Start(options)) {
      std::fprintf(stderr, "nginx did not start: %s\n", front.error().c_str());
      return f;
    }
    base = front.BaseUrl();
  }
  PinTo(0, 0);
  jiema::platform::SetAdditionalTrustedCaFile(mode.nginx ? kCerts + "/proxy_ca.pem" : service.certFile);

  const std::string token = jiema::bench::DemoToken(base);
  jiema::NumberApiClient client(
      base, [&token] { return token; }, jiema::SystemHttpRoutines());
  jiema::ApiNumberRequests api(client);
  CountingNumbers counted(api);
  jiema::ApiCatalogueRequests catalogue(
      base, [&token] { return token; }, jiema::SystemHttpRoutines());
  NoUi ui;
  {
    jiema::RentalObjects objects(counted, catalogue, ui);
    jiema::RentalContext& context = objects.context();
    objects.models().tab.SetCurrent(jiema::kTabPanelTwo);
    jiema::PanelTwoProjectSearch(context);
    jiema::CountrySearch(context);
    objects.models().two.count.SetText(std::to_string(numbers));
    jiema::OnPanelTwoGetNumbers(context);
    std::this_thread::sleep_for(10s);  // the rents, then the steady state
    const int pollsFrom = counted.polls.load();
    const double cpuFrom = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    f.measuredPolls = counted.polls.load() - pollsFrom;
    f.cpuPerPollUs = f.measuredPolls > 0 ? (CpuSeconds() - cpuFrom) * 1e6 / f.measuredPolls : 0;
    f.rows = objects.models().two.list.RowCount();
    jiema::CloseRental(context, 60s);  // panel two's numbers are left rented
  }
  f.rents = counted.rents.load();
  f.polls = counted.polls.load();
  f.pollsUnanswered = counted.pollsUnanswered.load();
  if (mode.nginx) {
    (void)front.WaitUntilConnectionsClosed(10000);
    const auto logged = front.Logged();
    std::set<long> connections;
    for (const auto& entry : logged) {
      connections.insert(entry.connection);
      f.resumedConnections += entry.resumed && entry.onConnection == 1 ? 1 : 0;
    }
    f.frontRequests = static_cast<int>(logged.size());
    f.frontConnections = static_cast<int>(connections.size());
  }
  f.received = StopService(service);
  return f;
}

// A version check answering 2 bytes a second, never ending: the gate's five attempts, each cut by the
// request's deadline, and the pauses between them.
double TricklingGateSeconds() {
  jiema::test::CaptureServer trickle([](const jiema::test::CapturedRequest&) {
    return jiema::test::Endless("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "1", 500, true);
  });
  jiema::Settings settings = jiema::DefaultSettings();
  settings.VersionCheckUrl = trickle.Url("/api/version/check");
  jiema::Session session;
  jiema::AccountService account(settings, session, jiema::SystemHttpRoutines());
  class GateUi : public jiema::UiPort {
   public:
    void ShowMessage(std::string_view, std::string_view) override {}
    void OpenUrl(std::string_view) override {}
    void ShowModal(jiema::WindowId) override {}
    void CloseWindow(jiema::WindowId) override {}
    void EndProgram(int) override {}
    std::string ControlText(jiema::WindowId, std::string_view) override { return {}; }
    void SetControlText(jiema::WindowId, std::string_view, std::string_view) override {}
    void SetControlEnabled(jiema::WindowId, std::string_view, bool) override {}
    void SetStatusText(jiema::WindowId, std::string_view, int, std::string_view) override {}
  } ui;
  jiema::VersionGate gate(account, ui, &jiema::VersionGate::DefaultWait);
  const auto started = Clock::now();
  (void)gate.Pass();
  return std::chrono::duration<double>(Clock::now() - started).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int numbers = argc > 1 ? std::atoi(argv[1]) : 200;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
  const int only = argc > 3 ? std::atoi(argv[3]) : -1;
  // Every service child is forked before the client starts a thread.
  std::vector<Service> services;
  int serial = 0;
  for (const Mode& mode : kModes) {
    services.push_back(ForkService(!mode.nginx, numbers, serial++, services));
    if (services.back().port == 0) {
      std::fprintf(stderr, "the simulated service did not start\n");
      return 1;
    }
  }
  if (jiema::test::NginxProxy::Program().empty()) {
    std::fprintf(stderr, "nginx is not installed\n");
    return 1;
  }
  std::printf(
      "panel two, %d numbers, SMS never arriving, 3000 ms poll wait, client pinned to CPU 0, "
      "measured for %d s from 10 s after the click\n",
      numbers, seconds);
  double directCpu = 0;
  for (std::size_t i = 0; i < std::size(kModes); ++i) {
    const Mode& mode = kModes[i];
    if (only >= 0 && static_cast<std::size_t>(only) != i) {
      (void)StopService(services[i]);
      continue;
    }
    const Figures f = RunOnce(mode, services[i], numbers, seconds);
    if (i == 0) {
      directCpu = f.cpuPerPollUs;
    }
    std::printf("%s:\n", mode.name);
    std::printf("  rows %d; rents: %d calls, %d received by the service (sent twice: %d), %d orders\n",
                f.rows, f.rents, f.received.rents, std::max(0, f.received.rents - f.rents),
                f.received.orders);
    std::printf("  polls: %d made, %d received by the service, %d without a reply (lost: %d)\n", f.polls,
                f.received.polls, f.pollsUnanswered,
                std::max(0, f.polls - f.received.polls) + f.pollsUnanswered);
    if (mode.nginx) {
      std::printf("  nginx: %d requests on %d connections, %.1f a connection; %d TLS sessions resumed\n",
                  f.frontRequests, f.frontConnections,
                  f.frontConnections > 0 ? static_cast<double>(f.frontRequests) / f.frontConnections : 0.0,
                  f.resumedConnections);
    }
    std::printf("  client CPU per poll: %.0f us over %d polls", f.cpuPerPollUs, f.measuredPolls);
    if (i > 0 && directCpu > 0) {
      std::printf(" (%.2fx the direct run)", f.cpuPerPollUs / directCpu);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  if (only < 0 || static_cast<std::size_t>(only) == std::size(kModes)) {
    std::printf("version check trickling 2 bytes a second: the version gate ended after %.1f s\n",
                TricklingGateSeconds());
  }
  return 0;
}
