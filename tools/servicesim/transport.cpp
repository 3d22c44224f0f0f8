#include "transport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace jiema::sim {
namespace {

std::atomic<std::uint64_t> gKeepAliveWaits{0};

constexpr const char* kJson = "application/json; charset=utf-8";

int PortOf(const sockaddr_storage& sa) {
  if (sa.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(sa).sin_port);
  if (sa.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(sa).sin6_port);
  return -1;
}

// The accepted socket of the connection: the one whose local port is the listener's and whose peer
// port is the client's. The client may live in this process too; its socket has the ports swapped.
int FindConnectionSocket(int localPort, int remotePort) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr)
    return -1;
  int found = -1;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir))
      continue;
    sockaddr_storage local{}, peer{};
    socklen_t ll = sizeof local, pl = sizeof peer;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0)
      continue;
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
      continue;
    if (PortOf(local) == localPort && PortOf(peer) == remotePort) {
      found = static_cast<int>(fd);
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

void StopSignal::Reset() {
  std::lock_guard lock(mu_);
  stopping_ = false;
}

void StopSignal::Trigger() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
}

bool StopSignal::SleepFor(int ms) {
  std::unique_lock lock(mu_);
  return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

bool ResetConnection(const httplib::Request& req) {
  const int fd = FindConnectionSocket(req.local_port, req.remote_port);
  if (fd < 0)
    return false;
  // connect() with AF_UNSPEC disconnects a TCP socket; from an established connection the kernel
  // sends RST. The descriptor stays valid until the HTTP library closes it.
  linger lg{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  sockaddr sa{};
  sa.sa_family = AF_UNSPEC;
  return connect(fd, &sa, sizeof sa) == 0;
}

void WriteReply(httplib::Response& res, const Reply& reply, const std::optional<FaultDecision>& fault,
                StopSignal& stop) {
  res.status = reply.status;
  const FaultKind kind = fault ? fault->rule.kind : FaultKind::kStall;
  if (!fault || kind == FaultKind::kStall || kind == FaultKind::kHttp500 || kind == FaultKind::kReset) {
    res.set_content(reply.body, kJson);
    return;
  }
  auto body = std::make_shared<std::string>(reply.body);
  switch (kind) {
    case FaultKind::kGarbage:
      res.status = 200;
      res.set_content(GarbageBytes(fault->draw, body->size() < 64 ? 64 : body->size()), kJson);
      return;
    case FaultKind::kNul:
      body->insert(body->size() / 2, 1, '\0');
      res.set_content(*body, kJson);
      return;
    case FaultKind::kTruncate:
      res.set_content_provider(body->size(), kJson,
                               [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 const std::size_t half = body->size() / 2;
                                 if (offset >= half)
                                   return false;  // the client sees the connection close early
                                 return sink.write(body->data(), half);
                               });
      return;
    case FaultKind::kTrickle: {
      const std::size_t chunk = body->size() / 20 + 1;
      const int pause = fault->rule.ms / static_cast<int>((body->size() + chunk - 1) / chunk);
      res.set_content_provider(
          body->size(), kJson,
          [body, chunk, pause, &stop](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            const std::size_t n = std::min(chunk, body->size() - offset);
            if (!sink.write(body->data() + offset, n))
              return false;
            return offset + n >= body->size() || stop.SleepFor(pause);
          });
      return;
    }
    default:
      res.set_content(*body, kJson);
  }
}

std::uint64_t KeepAliveWaits() {
  return gKeepAliveWaits.load();
}

}  // namespace jiema::sim

// The HTTP library waits for the next request on a kept-alive connection in 10 ms polls with a 1 ms
// sleep between them: every idle connection wakes its thread about 90 times a second, and a thousand
// clients that keep their connections (as the client does between polls) take the service's whole
// CPU, so that handshakes and requests wait seconds for it and meet the read time-out. The library
// calls this routine through its exported symbol, so the definition here takes its place in the
// simulated service's programs: the same wait (readable, or the time-out), in one poll.
namespace httplib::detail {

bool keep_alive(int sock, long keepAliveTimeoutSec);  // NOLINT(readability-identifier-naming)

bool keep_alive(int sock, long keepAliveTimeoutSec) {  // NOLINT(readability-identifier-naming)
  jiema::sim::gKeepAliveWaits.fetch_add(1);
  pollfd pfd{sock, POLLIN, 0};
  const long ms = keepAliveTimeoutSec > 0 ? keepAliveTimeoutSec * 1000 : 0;
  int n = 0;
  do {
    n = poll(&pfd, 1, static_cast<int>(ms));
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

}  // namespace httplib::detail
