#include "http_server.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <thread>

#include "http_connection.h"

namespace jiema::sim {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using Tcp = asio::ip::tcp;

// A stop waits this long for connections to finish their last write before it drops them.
constexpr auto kStopGrace = std::chrono::seconds(2);

struct Listener {
  explicit Listener(asio::io_context& ioc)
      : acceptor(asio::make_strand(ioc)), retry(acceptor.get_executor()) {}
  Tcp::acceptor acceptor;
  asio::steady_timer retry;  // after a failed accept (out of descriptors), before the next
  asio::ssl::context* tls = nullptr;
};

}  // namespace

struct HttpServer::Impl {
  // An event loop per thread, each connection on one of them: threads that share one loop hand every
  // completion to each other, which costs a request more than its work.
  // Destroyed in reverse: the threads have ended, the listeners go, then the loops with every
  // connection they still hold, then the TLS contexts and what the connections share.
  ServerShared shared;
  std::vector<std::unique_ptr<asio::ssl::context>> contexts;
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::atomic<std::size_t> nextLoop{0};  // new connections go round the loops
  std::vector<std::unique_ptr<Listener>> listeners;
  std::vector<std::thread> threads;
  bool started = false, stopped = false;

  void Accept(Listener& l);
};

void HttpServer::Impl::Accept(Listener& l) {
  asio::io_context& loop = *loops[nextLoop++ % loops.size()];
  l.acceptor.async_accept(asio::make_strand(loop), [this, &l](const error_code& ec, Tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !l.acceptor.is_open())
      return;
    if (ec) {
      l.retry.expires_after(std::chrono::milliseconds(50));
      l.retry.async_wait([this, &l](const error_code& waited) {
        if (!waited)
          Accept(l);
      });
      return;
    }
    error_code ignored;
    socket.set_option(Tcp::no_delay(true), ignored);
    std::make_shared<Connection>(std::move(socket), l.tls, shared)->Start();
    Accept(l);
  });
}

HttpServer::HttpServer(RequestHandler handler, const ServerLimits& limits) : impl_(std::make_unique<Impl>()) {
  impl_->shared.handler = std::move(handler);
  impl_->shared.limits = limits;
  const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  const int count = std::clamp(limits.threads, 1, cores);
  for (int i = 0; i < count; ++i)
    impl_->loops.push_back(std::make_unique<asio::io_context>(1));
}

HttpServer::~HttpServer() {
  Stop();
}

int HttpServer::Listen(const std::string& host, int port, const TestCertificate* tls, std::string& error) {
  Impl& m = *impl_;
  const std::string where = "cannot bind " + host + ":" + std::to_string(port);
  error_code ec;
  Tcp::resolver resolver(*m.loops.front());
  const auto found = resolver.resolve(host, std::to_string(port), Tcp::resolver::passive, ec);
  if (ec || found.empty()) {
    error = where;
    return 0;
  }
  auto l = std::make_unique<Listener>(*m.loops.front());
  const Tcp::endpoint at = found.begin()->endpoint();
  l->acceptor.open(at.protocol(), ec);
  if (!ec)
    l->acceptor.set_option(Tcp::acceptor::reuse_address(true), ec);
  if (!ec)
    l->acceptor.bind(at, ec);
  if (!ec)
    l->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = where;
    return 0;
  }
  if (tls != nullptr) {
    auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    SSL_CTX* ctx = context->native_handle();
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    if (SSL_CTX_use_certificate(ctx, tls->cert) != 1 || SSL_CTX_use_PrivateKey(ctx, tls->key) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
      error = "cannot set up TLS";
      return 0;
    }
    l->tls = context.get();
    m.contexts.push_back(std::move(context));
  }
  const int bound = l->acceptor.local_endpoint(ec).port();
  m.listeners.push_back(std::move(l));
  return ec ? 0 : bound;
}

void HttpServer::Start() {
  Impl& m = *impl_;
  if (m.started)
    return;
  m.started = true;
  for (auto& l : m.listeners)
    m.Accept(*l);
  for (auto& loop : m.loops)
    m.threads.emplace_back([&loop = *loop] {
      // Kept running while it has nothing to do: connections come to it from the listeners.
      auto work = asio::make_work_guard(loop);
      loop.run();
    });
}

void HttpServer::Stop() {
  Impl& m = *impl_;
  if (m.stopped)
    return;
  m.stopped = true;
  m.shared.stopping = true;
  for (auto& l : m.listeners) {
    asio::post(l->acceptor.get_executor(), [&l = *l] {
      error_code ignored;
      l.acceptor.close(ignored);
      l.retry.cancel();
    });
  }
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard lock(m.shared.mu);
    for (const auto& [key, weak] : m.shared.live) {
      if (auto c = weak.lock())
        open.push_back(std::move(c));
    }
  }
  for (const auto& c : open)
    c->Stop();
  open.clear();  // outside the lock: the last reference may end a connection here
  if (m.started) {
    std::unique_lock lock(m.shared.mu);
    m.shared.ended.wait_for(lock, kStopGrace, [&m] { return m.shared.live.empty(); });
  }
  for (auto& loop : m.loops)
    loop->stop();
  for (auto& t : m.threads)
    t.join();
  m.threads.clear();
  m.listeners.clear();
}

}  // namespace jiema::sim
