// Simulator: the two listeners, request dispatch (service API or control prefix), faults and logging.
#include "servicesim.h"

#include <chrono>
#include <csignal>
#include <fstream>

#include "control.h"
#include "data_file.h"
#include "endpoints.h"
#include "faults.h"
#include "http_server.h"
#include "replies.h"
#include "request_log.h"
#include "state.h"
#include "tls_cert.h"
#include "transport.h"

namespace jiema::sim {

struct Simulator::Impl {
  Options opt;
  std::unique_ptr<ServiceState> state;
  std::unique_ptr<RuntimeSettings> settings;
  std::unique_ptr<FaultInjector> faults;
  std::unique_ptr<sim::RequestLog> requests;
  std::unique_ptr<TestCertificate> cert;
  std::unique_ptr<HttpServer> server;
  int port = 0, httpsPort = 0;
  bool running = false;
  std::string error;

  Backend backend() { return Backend{state.get(), settings.get(), faults.get(), requests.get()}; }
  WireReply Handle(const IncomingRequest& req);
};

WireReply Simulator::Impl::Handle(const IncomingRequest& req) {
  const std::string& prefix = opt.controlPrefix;
  if (opt.control && req.path.size() > prefix.size() && req.path.compare(0, prefix.size(), prefix) == 0 &&
      req.path[prefix.size()] == '/') {
    const std::size_t q = req.target.find('?');
    const Reply r =
        HandleControl(backend(), req.method, req.path.substr(prefix.size()),
                      q == std::string::npos ? std::string() : req.target.substr(q + 1), req.body);
    return ShapeReply(r, std::nullopt);
  }
  LoggedRequest entry;
  entry.timeMs = state->NowMs();
  entry.method = req.method;
  entry.target = req.target;
  entry.https = req.overTls;
  entry.body = req.body;
  entry.headers = req.headers;
  std::optional<FaultDecision> fault;
  if (IsServicePath(req.path))
    fault = faults->Decide(req.path);
  Reply reply;
  if (!fault || fault->process) {
    reply = HandleServiceRequest(*state, *settings,
                                 ServiceRequest{req.method, req.path, req.Header("Authorization"), req.body});
  }
  if (fault && fault->rule.kind == FaultKind::kHttp500)
    reply = Reply{500, reply::Message(500, "服务器内部错误")};
  const bool reset = fault && fault->rule.kind == FaultKind::kReset;
  entry.fault = fault ? FaultKindName(fault->rule.kind) : "";
  entry.status = reset ? 0 : (fault && fault->rule.kind == FaultKind::kGarbage ? 200 : reply.status);
  requests->Append(std::move(entry));
  return ShapeReply(reply, fault);
}

Simulator::Simulator() : impl_(std::make_unique<Impl>()) {}

Simulator::~Simulator() {
  Stop();
}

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
  m.error.clear();
  ServerLimits limits;
  limits.threads = options.threads;
  limits.keepAliveTimeoutS = options.keepAliveTimeoutS;
  limits.readTimeoutS = options.readTimeoutS;
  m.server = std::make_unique<HttpServer>([&m](const IncomingRequest& req) { return m.Handle(req); }, limits);
  m.port = m.server->Listen(options.host, options.port, nullptr, m.error);
  if (m.port == 0) {
    m.server.reset();
    return false;
  }
  if (options.https) {
    m.cert = std::make_unique<TestCertificate>();
    if (!MakeTestCertificate(*m.cert, m.error) ||
        (m.httpsPort = m.server->Listen(options.host, options.httpsPort, m.cert.get(), m.error)) == 0) {
      if (m.error.empty())
        m.error = "cannot set up TLS";
      m.server.reset();
      m.port = m.httpsPort = 0;
      return false;
    }
    if (!options.certOut.empty()) {
      std::ofstream(options.certOut, std::ios::binary) << m.cert->pem;
    }
  }
  m.server->Start();
  m.running = true;
  return true;
}

void Simulator::Stop() {
  Impl& m = *impl_;
  if (m.server)
    m.server->Stop();
  m.server.reset();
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
