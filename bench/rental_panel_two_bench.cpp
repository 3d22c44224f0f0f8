// N numbers (default 1,000) at once on panel two over HTTPS, SMS never arriving, the real 3 s poll
// wait, the client pinned to the first CPU (affinity mask 1) as the client pins itself. The simulated
// service runs in a child process (on the other CPU when there is one), so the figures are the
// client's own; with a delay, the child also runs the latency proxy in front of the service.
// Prints the poll period p50/p99 (time between two polls of the same number), the resident memory
// and the CPU share of the pinned CPU in the steady state. With "journal" 1 every number and poll is
// also written to a rental journal in a temporary folder, as the client does.
//   rental_panel_two_bench [numbers] [delay each way, ms] [journal 0|1]
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core_session.h"
#include "bench_service_data.h"
#include "concurrency/lock_object.h"
#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"
#include "latency_proxy.h"
#include "platform/http_transport.h"
#include "rental/catalogue_reader.h"
#include "rental/catalogue_search.h"
#include "rental/panel_two_task.h"
#include "rental/release_all.h"
#include "rental/rental_lifetime.h"
#include "rental/service_requests.h"
#include "service/http_routines.h"
#include "service/number_api_client.h"
#include "servicesim.h"
#include "text/cp936.h"
#include "window/main_window_handlers.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kMeasure = std::chrono::seconds(30);

// Records when each number is polled.
class TimedNumbers : public jiema::ObservedNumberRequests {
 public:
  using ObservedNumberRequests::ObservedNumberRequests;

  // Poll periods (ms) of polls made after `from`.
  std::vector<double> Periods(Clock::time_point from) {
    std::lock_guard lock(mutex_);
    std::vector<double> out;
    for (const auto& [phone, times] : polls_) {
      for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i - 1] >= from) {
          out.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        }
      }
    }
    return out;
  }
  std::size_t Numbers() {
    std::lock_guard lock(mutex_);
    return polls_.size();
  }

 private:
  void Sending(Kind kind, std::string_view phone) override {
    if (kind == Kind::kGetMessage) {
      std::lock_guard lock(mutex_);
      polls_[std::string(phone)].push_back(Clock::now());
    }
  }

  std::mutex mutex_;
  std::map<std::string, std::vector<Clock::time_point>> polls_;
};

class NoUi : public jiema::RentalUi {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  void SetClipboard(const std::string&) override {}
  bool Confirm(const std::string&) override { return true; }
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds the process `pid` has used (user and system), from /proc.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t end = text.rfind(')');
  if (end == std::string::npos) {
    return 0;
  }
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) {
      ticks += std::stod(field);  // utime, stime
    }
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::stol(line.substr(std::string(field).size()));
    }
  }
  return -1;
}

void Pin(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof(set), &set);
}

// The child: serves until the parent closes the pipe.
int RunService(int portPipe, int stopPipe, const std::string& certFile, int delayMs, int numbers) {
  if (std::thread::hardware_concurrency() > 1) {
    Pin(1);
  }
  const std::string path = jiema::bench::PanelTwoDataFile(numbers);
  if (path.empty()) {
    return 1;
  }
  jiema::sim::Options options;
  options.dataFile = path;
  options.sms.kind = jiema::sim::SmsSchedule::Kind::kNever;
  options.https = true;
  options.certOut = certFile;
  // The default threads (a kept connection waits without one), and an idle time-out longer than the
  // client's reuse window, as common servers have. Common servers also wait up to a minute for the
  // bytes of a request; the default 5 s drop connections whose handshake or request is merely late
  // while a thousand arrive at once on a busy CPU, and the bench would count the service's failures.
  options.keepAliveTimeoutS = 5;
  options.readTimeoutS = 60;
  jiema::sim::Simulator simulator;
  int port = simulator.Start(options) ? simulator.HttpsPort() : 0;
  jiema::tools::LatencyProxy proxy;
  if (port != 0 && delayMs > 0) {
    jiema::tools::LatencyOptions link;
    link.targetPort = port;
    link.delayMs = delayMs;
    port = proxy.Start(link) ? proxy.Port() : 0;
  }
  if (write(portPipe, &port, sizeof(port)) != sizeof(port)) {
    return 1;
  }
  char byte = 0;
  while (read(stopPipe, &byte, 1) > 0) {
  }
  proxy.Stop();
  // Set against the rows with a number: a rent the client counts as failed may still have been made.
  std::printf("  numbers the service rented out: %zu\n", simulator.Ledger().size());
  std::fflush(stdout);
  simulator.Stop();
  unlink(path.c_str());
  return 0;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int delayMs = argc > 2 ? std::atoi(argv[2]) : 0;
  const bool journaled = argc > 3 && std::atoi(argv[3]) != 0;
  const std::string certFile = "/tmp/rental_bench_ca_" + std::to_string(getpid()) + ".pem";
  int portPipe[2];
  int stopPipe[2];
  if (pipe(portPipe) != 0 || pipe(stopPipe) != 0) {
    return 1;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(portPipe[0]);
    close(stopPipe[1]);
    _exit(RunService(portPipe[1], stopPipe[0], certFile, delayMs, count));
  }
  close(portPipe[1]);
  close(stopPipe[0]);
  int port = 0;
  if (read(portPipe[0], &port, sizeof(port)) != sizeof(port) || port == 0) {
    std::fprintf(stderr, "the simulated service did not start\n");
    return 1;
  }
  Pin(0);  // affinity mask 1
  if (!jiema::platform::SetAdditionalTrustedCaFile(certFile)) {
    std::fprintf(stderr, "the service's certificate cannot be read\n");
    return 1;
  }
  unlink(certFile.c_str());

  const std::string base = "https://127.0.0.1:" + std::to_string(port);
  const std::string token = jiema::bench::DemoToken(base);
  jiema::NumberApiClient client(
      base, [&token] { return token; }, jiema::SystemHttpRoutines());
  jiema::ApiNumberRequests apiNumbers(client);
  jiema::ApiCatalogueRequests catalogue(
      base, [&token] { return token; }, jiema::SystemHttpRoutines());
  NoUi ui;
  // With the journal the client's core, the timing decorator where the window's own sits; without it
  // the rental objects alone.
  char journalFolder[] = "/tmp/rental_bench_journalXXXXXX";
  TimedNumbers* numbers = nullptr;
  std::unique_ptr<jiema::CoreSession> core;
  std::unique_ptr<TimedNumbers> plainNumbers;
  std::unique_ptr<jiema::RentalObjects> plainObjects;
  if (journaled) {
    if (mkdtemp(journalFolder) == nullptr) {
      return 1;
    }
    jiema::CoreOptions options;
    options.frontNumbers = [&numbers](jiema::NumberRequests& journaledNumbers) {
      auto timed = std::make_unique<TimedNumbers>(journaledNumbers);
      numbers = timed.get();
      return timed;
    };
    core = std::make_unique<jiema::CoreSession>(apiNumbers, catalogue, ui, journalFolder, std::move(options));
    core->BeginRun("demo@jiema.test");
  } else {
    plainNumbers = std::make_unique<TimedNumbers>(apiNumbers);
    numbers = plainNumbers.get();
    plainObjects = std::make_unique<jiema::RentalObjects>(*numbers, catalogue, ui);
  }
  jiema::RentalObjects& objects = core ? core->rental() : *plainObjects;
  jiema::MainModels& models = objects.models();
  jiema::RentalContext& context = objects.context();

  models.tab.SetCurrent(jiema::kTabPanelTwo);
  jiema::PanelTwoProjectSearch(context);
  jiema::CountrySearch(context);
  models.two.count.SetText(std::to_string(count));

  const auto started = Clock::now();
  jiema::OnPanelTwoGetNumbers(context);
  // The first waits cover the rents; measure from the steady state on.
  std::this_thread::sleep_for(std::chrono::seconds(count > 1000 ? 20 : 10));
  const auto from = Clock::now();
  const double cpuFrom = CpuSeconds();
  const double serviceCpuFrom = ProcessCpuSeconds(child);
  long rssMax = 0;
  while (Clock::now() - from < kMeasure) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    rssMax = std::max(rssMax, StatusKb("VmRSS:"));
  }
  const double cpu = CpuSeconds() - cpuFrom;
  const double serviceCpu = ProcessCpuSeconds(child) - serviceCpuFrom;
  const double wall = std::chrono::duration<double>(Clock::now() - from).count();
  const std::vector<double> periods = numbers->Periods(from);

  std::printf(
      "panel two, %d numbers over HTTPS%s, SMS never arriving, 3000 ms poll wait, pinned to CPU 0%s\n", count,
      delayMs > 0 ? (" through the latency proxy (" + std::to_string(2 * delayMs) + " ms round trip)").c_str()
                  : " on loopback",
      journaled ? ", journal on" : "");
  std::printf("  rows: %d, numbers polled: %zu, measured from %.1f s after the click\n",
              models.two.list.RowCount(), numbers->Numbers(),
              std::chrono::duration<double>(from - started).count());
  std::map<std::string, int> refused;
  for (int row = 0; row < models.two.list.RowCount(); ++row) {
    const std::string phone = models.two.list.Cell(row, jiema::kColumnPhone);
    if (phone.empty() || phone[0] != '+') {
      ++refused[jiema::Cp936ToUtf8(phone)];
    }
  }
  for (const auto& [text, rows] : refused) {
    std::printf("  rows without a number: %d x \"%s\"\n", rows, text.c_str());
  }
  std::printf("  poll period over %zu polls: p50 %.0f ms, p99 %.0f ms, max %.0f ms\n", periods.size(),
              Percentile(periods, 0.50), Percentile(periods, 0.99), Percentile(periods, 1.0));
  std::printf("  resident memory: %.1f MB now, %.1f MB peak\n", static_cast<double>(rssMax) / 1024.0,
              static_cast<double>(StatusKb("VmHWM:")) / 1024.0);
  std::printf("  CPU: %.1f %% of the pinned CPU over %.0f s\n", 100.0 * cpu / wall, wall);
  std::printf("  the simulated service's CPU (its process, all threads): %.1f %% of one CPU\n",
              100.0 * serviceCpu / wall);

  jiema::CloseRental(context, std::chrono::seconds(60));  // panel two's numbers are left rented
  if (core) {
    std::printf("  journal: %s\n", core->journal().Opened() ? "written" : "could not be opened");
    core.reset();
    std::filesystem::remove_all(journalFolder);
  }
  std::fflush(stdout);
  close(stopPipe[1]);
  int statusCode = 0;
  waitpid(child, &statusCode, 0);
  return 0;
}
