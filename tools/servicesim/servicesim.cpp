// Simulator: the two listeners, request dispatch (service API or control prefix), faults and logging.
#include "servicesim.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <type_traits>

#include "control.h"
#include "data_file.h"
#include "endpoints.h"
#include "faults.h"
#include "replies.h"
#include "request_log.h"
#include "state.h"
#include "tls_cert.h"
#include "transport.h"

namespace jiema::sim {
namespace {

// The HTTP library listens with a backlog of 5, which drops connections when a few dozen client
// threads connect at once; listen() again on the bound socket raises it.
template <class Base>
class Listener : public Base {
 public:
  using Base::Base;
  // The socket handle is a protected member of the library's server, hence the derived class. Call
  // it after binding, as Listen does; before that the handle is invalid and nothing happens.
  void RaiseBacklog() {
    const auto fd = this->svr_sock_.load();
    if (fd != INVALID_SOCKET)
      ::listen(fd, SOMAXCONN);
  }
};
using HttpListener = Listener<httplib::Server>;
using HttpsListener = Listener<httplib::SSLServer>;

}  // namespace

// Start creates the parts and Stop destroys only the two servers. State, settings, fault rules,
// request log and certificate stay, so tests can still read them after Stop; the next successful
// Start replaces the ledger and the log.
struct Simulator::Impl {
  Options opt;
  std::unique_ptr<ServiceState> state;
  std::unique_ptr<RuntimeSettings> settings;
  std::unique_ptr<FaultInjector> faults;
  std::unique_ptr<sim::RequestLog> requests;
  std::unique_ptr<HttpListener> http;
  std::unique_ptr<HttpsListener> https;
  std::thread httpThread, httpsThread;
  std::unique_ptr<TestCertificate> cert;
  StopSignal stop;
  int port = 0, httpsPort = 0;
  bool running = false;
  std::string error;

  // Lends raw pointers for one control request. They hold because Start creates the four objects
  // before it opens a listener and Stop joins the listener threads.
  Backend backend() { return Backend{state.get(), settings.get(), faults.get(), requests.get()}; }
  void Handle(const httplib::Request& req, httplib::Response& res, bool overTls);
  template <class Server>
  bool Listen(Server& server, int wantedPort, int& bound, std::thread& thread);
};

// Runs on the worker threads of both listeners, so it changes shared data only through objects
// with their own locking. Control requests are answered first and meet neither faults nor the log.
void Simulator::Impl::Handle(const httplib::Request& req, httplib::Response& res, bool overTls) {
  const std::string& prefix = opt.controlPrefix;
  // The character after the prefix must be a slash. With the prefix "/ctl", "/ctl/ledger" is a
  // control request passed on as "/ledger", while "/ctl" and "/ctlx" count as service requests.
  if (opt.control && req.path.size() > prefix.size() && req.path.compare(0, prefix.size(), prefix) == 0 &&
      req.path[prefix.size()] == '/') {
    // The query is cut from the raw target, so it is handed over still percent-encoded:
    // "/ctl/a?x=%20" gives "x=%20".
    const std::size_t q = req.target.find('?');
    const Reply r =
        HandleControl(backend(), req.method, req.path.substr(prefix.size()),
                      q == std::string::npos ? std::string() : req.target.substr(q + 1), req.body);
    res.status = r.status;
    res.set_content(r.body, "application/json; charset=utf-8");
    return;
  }
  LoggedRequest entry;
  // Milliseconds since the state was created, the same clock as the rental and end times in the
  // ledger.
  entry.timeMs = state->NowMs();
  entry.method = req.method;
  entry.target = req.target;
  entry.https = overTls;
  entry.body = req.body;
  for (const auto& [name, value] : req.headers) {
    // The HTTP library adds the connection's addresses as pseudo headers; they were not sent.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
      continue;
    entry.headers.emplace_back(name, value);
  }
  std::optional<FaultDecision> fault;
  if (IsServicePath(req.path))
    fault = faults->Decide(req.path);
  Reply reply;
  // A fault with process unset leaves the service state untouched. With it set, the request takes
  // full effect, such as a rental or a charge, and only the answer is spoiled.
  if (!fault || fault->process) {
    reply = HandleServiceRequest(
        *state, *settings,
        ServiceRequest{req.method, req.path, req.get_header_value("Authorization"), req.body});
  }
  // Replaces the reply even when the request was carried out, so the client sees a failure for
  // work that was done.
  if (fault && fault->rule.kind == FaultKind::kHttp500)
    reply = Reply{500, reply::Message(500, "服务器内部错误")};
  const bool reset = fault && fault->rule.kind == FaultKind::kReset;
  entry.fault = fault ? FaultKindName(fault->rule.kind) : "";
  // The log holds what the client gets to see: 0 when the connection is reset, 200 for garbage,
  // otherwise the status of the reply.
  entry.status = reset ? 0 : (fault && fault->rule.kind == FaultKind::kGarbage ? 200 : reply.status);
  // Logged before the reply is stalled or written, so a client that has its answer finds the
  // request in the log already. The entry is moved from and must not be used below.
  requests->Append(std::move(entry));
  if (reset) {
    ResetConnection(req);
    res.status = 500;
    return;
  }
  // Waits on the stop signal instead of a plain sleep, so that Stop can end it early. The stall
  // occupies one worker thread of the listener.
  if (fault && fault->rule.kind == FaultKind::kStall)
    stop.SleepFor(fault->rule.ms);
  WriteReply(res, reply, fault, stop);
}

template <class Server>
bool Simulator::Impl::Listen(Server& server, int wantedPort, int& bound, std::thread& thread) {
  // Zero or a negative count becomes 1, since a pool without workers would never serve a
  // connection.
  const int threads = opt.threads < 1 ? 1 : opt.threads;
  // The library calls this when it starts to listen and then owns the pool. The count is captured
  // by value because the call comes on the listener thread, possibly after this function has
  // returned.
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server.set_keep_alive_timeout(opt.keepAliveTimeoutS);
  server.set_keep_alive_max_count(1000);
  server.set_read_timeout(opt.readTimeoutS);
  server.set_tcp_nodelay(true);
  // Fixed for each instantiation at compile time; it is how Handle learns which listener a request
  // came through.
  constexpr bool kTls = std::is_same_v<Server, HttpsListener>;
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res, kTls); };
  // The pattern matches every path, so unknown paths reach Handle and are logged too.
  server.Get(".*", handler).Post(".*", handler).Put(".*", handler).Delete(".*", handler);
  // Port 0 lets the system choose. bind_to_any_port returns the port or -1, bind_to_port only a
  // bool, which is mapped to the same form so that one check serves both.
  if (wantedPort == 0) {
    bound = server.bind_to_any_port(opt.host);
  } else {
    bound = server.bind_to_port(opt.host, wantedPort) ? wantedPort : -1;
  }
  if (bound <= 0) {
    error = "cannot bind " + opt.host + ":" + std::to_string(wantedPort);
    bound = 0;
    return false;
  }
  server.RaiseBacklog();
  // The thread refers to the server without owning it, so the server may be destroyed only after
  // the join, the order Stop keeps.
  thread = std::thread([&server] { server.listen_after_bind(); });
  // Requests that arrive before the accept loop runs wait in the backlog; this only makes Port()
  // mean "accepting" for callers that probe with a short time-out.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!server.is_running() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  return true;
}

Simulator::Simulator() : impl_(std::make_unique<Impl>()) {}

Simulator::~Simulator() {
  Stop();
}

// The catalog is loaded into a local first: if that fails, the state of an earlier run is still
// there to read. After that everything the handlers use is built before the first listener opens.
bool Simulator::Start(const Options& options) {
  Impl& m = *impl_;
  if (m.running) {
    m.error = "already running";
    return false;
  }
  Catalog catalog;
  const bool loaded = options.dataFile.empty() ? ParseCatalog(BuiltInDemoData(), catalog, m.error)
                                               : LoadCatalogFile(options.dataFile, catalog, m.error);
  if (!loaded)
    return false;
  // A client that drops the connection must not kill the process with SIGPIPE while we write to it.
  std::signal(SIGPIPE, SIG_IGN);
  m.opt = options;
  m.state = std::make_unique<ServiceState>(std::move(catalog), options.seed, options.sms, options.orderTtlMs);
  m.settings = std::make_unique<RuntimeSettings>(options.acceptedVersion, options.noStockMessage);
  m.faults = std::make_unique<FaultInjector>(options.seed);
  m.faults->SetRules(options.faults);
  m.requests = std::make_unique<sim::RequestLog>(options.requestLogLimit);
  // An earlier Stop left the signal triggered; it is reset before a request can wait on it.
  m.stop.Reset();
  m.error.clear();
  m.http = std::make_unique<HttpListener>();
  // A failed bind has started no thread, so dropping the server is all the cleanup needed.
  if (!m.Listen(*m.http, options.port, m.port, m.httpThread)) {
    m.http.reset();
    return false;
  }
  m.running = true;
  if (options.https) {
    m.cert = std::make_unique<TestCertificate>();
    // From here on the HTTP listener is serving. A failure on the HTTPS side stops it as well, so
    // Start never leaves just one of two requested listeners running.
    if (!MakeTestCertificate(*m.cert, m.error)) {
      Stop();
      return false;
    }
    m.https = std::make_unique<HttpsListener>(m.cert->cert, m.cert->key);
    // An invalid server is not asked to listen. Listen writes its own message when binding fails,
    // so an error still empty below means the TLS setup itself failed.
    if (!m.https->is_valid() || !m.Listen(*m.https, options.httpsPort, m.httpsPort, m.httpsThread)) {
      if (m.error.empty())
        m.error = "cannot set up TLS";
      const std::string why = m.error;
      Stop();
      m.error = why;
      return false;
    }
    // Written after the HTTPS port is bound, so a failed TLS start writes no certificate.
    if (!options.certOut.empty()) {
      std::ofstream(options.certOut, std::ios::binary) << m.cert->pem;
    }
  }
  return true;
}

// The signal comes first: joining a listener thread waits for its running handlers, and one in a
// long stall would hold it up. The servers are destroyed after the joins because the threads refer
// to them. Null servers and finished threads are skipped, which makes a second call harmless.
void Simulator::Stop() {
  Impl& m = *impl_;
  m.stop.Trigger();
  if (m.http)
    m.http->stop();
  if (m.https)
    m.https->stop();
  if (m.httpThread.joinable())
    m.httpThread.join();
  if (m.httpsThread.joinable())
    m.httpsThread.join();
  m.http.reset();
  m.https.reset();
  m.running = false;
  m.port = m.httpsPort = 0;
}

bool Simulator::Running() const {
  return impl_->running;
}
std::string Simulator::LastError() const {
  return impl_->error;
}
int Simulator::Port() const {
  return impl_->port;
}
int Simulator::HttpsPort() const {
  return impl_->httpsPort;
}
std::string Simulator::CertificatePem() const {
  return impl_->cert ? impl_->cert->pem : std::string();
}

// Empty before the first Start. After Stop the state's clock runs on, so orders still open can
// turn up as expired.
std::vector<OrderRecord> Simulator::Ledger() const {
  return impl_->state ? impl_->state->Ledger() : std::vector<OrderRecord>{};
}
std::vector<LoggedRequest> Simulator::RequestLog() const {
  return impl_->requests ? impl_->requests->Snapshot() : std::vector<LoggedRequest>{};
}
void Simulator::ClearRequestLog() {
  if (impl_->requests)
    impl_->requests->Clear();
}
// Without effect before the first Start, and the next Start installs the rules from its options
// again.
void Simulator::SetFaults(const std::vector<FaultRule>& rules) {
  if (impl_->faults)
    impl_->faults->SetRules(rules);
}
void Simulator::ClearFaults() {
  SetFaults({});
}
// False before the first Start too, not only for an order that is unknown or has ended.
bool Simulator::DeliverNow(std::int64_t orderId) {
  return impl_->state && impl_->state->DeliverNow(orderId);
}
bool Simulator::DeliverNowByPhone(const std::string& phone) {
  return impl_->state && impl_->state->DeliverNowByPhone(phone);
}
// Lasts until the next Start, which takes the schedule from its options.
void Simulator::SetSmsSchedule(const SmsSchedule& schedule) {
  if (impl_->state)
    impl_->state->SetDefaultSchedule(schedule);
}
bool Simulator::SetOrderSmsSchedule(std::int64_t orderId, const SmsSchedule& schedule) {
  return impl_->state && impl_->state->SetOrderSchedule(orderId, schedule);
}
bool Simulator::ExpireNow(std::int64_t orderId) {
  return impl_->state && impl_->state->ExpireNow(orderId);
}
void Simulator::SetAcceptedVersion(const std::string& version) {
  if (impl_->settings)
    impl_->settings->SetVersion(version);
}
void Simulator::SetNoStockMessage(const std::string& messageUtf8) {
  if (impl_->settings)
    impl_->settings->SetNoStockMessage(messageUtf8);
}
std::string Simulator::BalanceOf(const std::string& username) const {
  return impl_->state ? impl_->state->BalanceOf(username) : std::string();
}
void Simulator::SetStockEnabled(int platformId, bool enabled) {
  if (impl_->state)
    impl_->state->SetStockEnabled(platformId, enabled);
}

}  // namespace jiema::sim
