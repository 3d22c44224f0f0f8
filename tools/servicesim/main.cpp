// jiema-servicesim: runs the simulated number service until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "servicesim.h"
#include "text_util.h"

namespace {

// The defaults named here are only text; the working values come from Options, so the two must be
// changed together.
constexpr const char* kUsage = R"(Usage: jiema-servicesim [options]

Simulated number-rental service for the jiema client (tests and demo).

  --host ADDR            address to listen on (default 127.0.0.1)
  --port N               HTTP port (default 0 = any free port; the port is printed)
  --https-port N         also listen with HTTPS on N (0 = any free port), self-signed certificate
  --cert-out FILE        write that certificate (PEM) to FILE
  --data FILE            data file (default: the built-in demo data, tools/servicesim/data/demo.txt)
  --sms-delay S          when SMS arrive: MS (fixed), MIN-MAX (seeded random), never, command
                         (default 5000)
  --seed N               seed of every random choice (default 1)
  --accept-version V     client version the version check accepts (default 1.3)
  --no-stock-message M   message of the no-stock reply (e.g. one containing 500)
  --order-ttl MS         a rented number without SMS expires after MS (default 1200000)
  --control              enable the control interface
  --control-prefix P     its path prefix (default /__sim)
  --fault RULE           inject a fault, repeatable. RULE = PATH:KIND[:rate=R][:at=1,3][:every=N]
                         [:limit=N][:ms=N][:process=0|1]; PATH an endpoint path or *; KIND one of
                         http500 stall reset truncate garbage nul trickle
  --threads N            threads serving the connections, at most one per core (default 64)
  --read-timeout S       give up on a request whose bytes stop for S seconds (default 5)
  --help                 this text

Demo account: demo / demo123 (more accounts and card keys in the data file).
)";

// Checks only that another argument exists, not what it looks like: in "--host --port" the second
// word becomes the host.
bool NeedValue(int i, int argc, const char* name) {
  if (i + 1 < argc)
    return true;
  std::fprintf(stderr, "jiema-servicesim: %s needs a value\n", name);
  return false;
}

bool ToInt(const char* text, std::int64_t& out) {
  return jiema::sim::ParseInt(text, out);
}

}  // namespace

// Returns 0 after --help or a normal stop, 1 when the simulator does not start and 2 for a bad
// command line. A repeated option replaces the earlier value, except --fault, which adds a rule
// each time.
int main(int argc, char** argv) {
  jiema::sim::Options opt;
  // Keeps the control interface off unless --control is given, whatever Options starts with.
  opt.control = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::int64_t n = 0;
    // Moves i onto the value, so it must be called once per option and only after NeedValue has
    // succeeded.
    auto value = [&]() -> const char* { return argv[++i]; };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--control") {
      opt.control = true;
      continue;
    }
    // Runs before the name is looked up, so an unknown option at the end of the line is reported
    // as needing a value.
    if (!NeedValue(i, argc, a.c_str()))
      return 2;
    const char* v = value();
    bool ok = true;
    if (a == "--host") {
      opt.host = v;
    } else if (a == "--port") {
      // The comma operator stores the number even when the range test fails. That has no effect,
      // because the check of ok below exits before the simulator starts. The other numeric options
      // follow the same pattern.
      ok = ToInt(v, n) && n >= 0 && n < 65536, opt.port = static_cast<int>(n);
    } else if (a == "--https-port") {
      ok = ToInt(v, n) && n >= 0 && n < 65536, opt.https = true, opt.httpsPort = static_cast<int>(n);
    } else if (a == "--cert-out") {
      opt.certOut = v;
    } else if (a == "--data") {
      opt.dataFile = v;
    } else if (a == "--sms-delay") {
      ok = jiema::sim::ParseSmsSchedule(v, opt.sms);
    } else if (a == "--seed") {
      // Any parsed number is accepted; a negative one wraps, so -1 becomes the largest 64-bit
      // seed.
      ok = ToInt(v, n), opt.seed = static_cast<std::uint64_t>(n);
    } else if (a == "--accept-version") {
      opt.acceptedVersion = v;
    } else if (a == "--no-stock-message") {
      opt.noStockMessage = v;
    } else if (a == "--order-ttl") {
      // Both ends are excluded: 0 is refused, and so is a full day of 86,400,000 ms.
      ok = ToInt(v, n) && n > 0 && n < 86'400'000, opt.orderTtlMs = static_cast<int>(n);
    } else if (a == "--control-prefix") {
      opt.controlPrefix = v;
      // The prefix needs a leading slash and may not be exactly /api, under which the service's
      // own endpoints lie.
      ok = !opt.controlPrefix.empty() && opt.controlPrefix[0] == '/' && opt.controlPrefix != "/api";
    } else if (a == "--fault") {
      jiema::sim::FaultRule rule;
      ok = jiema::sim::ParseFaultRule(v, rule);
      opt.faults.push_back(rule);
    } else if (a == "--threads") {
      ok = ToInt(v, n) && n > 0 && n <= 1024, opt.threads = static_cast<int>(n);
    } else if (a == "--read-timeout") {
      ok = ToInt(v, n) && n > 0 && n <= 86'400, opt.readTimeoutS = static_cast<int>(n);
    } else {
      std::fprintf(stderr, "jiema-servicesim: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "jiema-servicesim: bad value for %s: %s\n", a.c_str(), v);
      return 2;
    }
  }

  // Block the stop signals before any thread starts, so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask. A thread without it could receive the signal, and the default
  // action would end the process before sim.Stop() runs.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  jiema::sim::Simulator sim;
  if (!sim.Start(opt)) {
    std::fprintf(stderr, "jiema-servicesim: %s\n", sim.LastError().c_str());
    return 1;
  }
  // With port 0 the number is known only after Start, so it is asked from the simulator instead of
  // taken from the options.
  std::printf("jiema-servicesim listening on http://%s:%d\n", opt.host.c_str(), sim.Port());
  if (opt.https)
    std::printf("https on https://%s:%d\n", opt.host.c_str(), sim.HttpsPort());
  if (opt.control)
    std::printf("control interface under %s\n", opt.controlPrefix.c_str());
  // Output to a pipe or file is held in a buffer, and main blocks next. Without the flush, a
  // script waiting for the port would see nothing until exit.
  std::fflush(stdout);
  int sig = 0;
  // Main sleeps here while the simulator serves requests; either signal ends the wait and leads to
  // the stop below.
  sigwait(&stopSignals, &sig);
  sim.Stop();
  return 0;
}
