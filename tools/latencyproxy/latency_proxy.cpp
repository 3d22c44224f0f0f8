#include "latency_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

namespace jiema::tools {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMaxQueued = 4 * 1024 * 1024;  // stop reading a side while this much waits

struct Pending {
  Clock::time_point due;
  std::string bytes;  // empty: the end of the stream
};

struct Link;

// One way of a link: what was read from `from` and waits to be written to `to`.
struct Direction {
  Link* link = nullptr;
  int from = -1;
  int to = -1;
  std::deque<Pending> queue;
  std::size_t written = 0;  // of the front chunk
  std::size_t queued = 0;
  Clock::time_point linkFree;  // when the capped link has sent what it was given
  Clock::time_point lastDue;
  bool readDone = false;
  bool blocked = false;  // the front chunk is due but `to` is full
};

// What epoll hands back for a socket: its link and which end it is.
struct End {
  Link* link = nullptr;
  bool server = false;
  bool watched = false;  // registered with epoll
};

struct Link {
  End clientEnd;
  End serverEnd;
  int client = -1;
  int server = -1;
  bool connected = false;
  Direction up;      // client -> server
  Direction down;    // server -> client
  int finished = 0;  // directions whose end has been written
};

int Nonblocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool Resolve(const std::string& host, int port, sockaddr_in& out) {
  out = {};
  out.sin_family = AF_INET;
  out.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) {
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return false;
  }
  out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

}  // namespace

struct LatencyProxy::Impl {
  LatencyOptions options;
  int listener = -1;
  int epoll = -1;
  int wake = -1;
  int port = 0;
  std::string error;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::atomic<std::uint64_t> accepted{0};
  std::mt19937_64 random;
  std::set<Link*> links;
  std::set<std::pair<Clock::time_point, Direction*>> timers;  // front chunk of each waiting direction

  void Loop();
  void Accept();
  void OnEvent(Link& link, int fd, std::uint32_t events);
  void Read(Direction& d);
  void Write(Direction& d);
  void Watch(Link& link);
  void Close(Link* link);
  Clock::duration Delay();
};

Clock::duration LatencyProxy::Impl::Delay() {
  int ms = options.delayMs;
  if (options.jitterMs > 0) {
    ms += std::uniform_int_distribution<int>(-options.jitterMs, options.jitterMs)(random);
  }
  return std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

void LatencyProxy::Impl::Accept() {
  for (;;) {
    const int client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
    if (client < 0) {
      return;
    }
    sockaddr_in target{};
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (server < 0 || !Resolve(options.targetHost, options.targetPort, target) ||
        (connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS)) {
      close(client);
      if (server >= 0) {
        close(server);
      }
      continue;
    }
    ++accepted;
    auto* link = new Link;
    link->client = Nonblocking(client);
    link->server = Nonblocking(server);
    for (auto [d, from, to] : {std::tuple{&link->up, link->client, link->server},
                               std::tuple{&link->down, link->server, link->client}}) {
      d->link = link;
      d->from = from;
      d->to = to;
    }
    link->clientEnd = End{link, false};
    link->serverEnd = End{link, true};
    links.insert(link);
    Watch(*link);
  }
}

// Interest follows the state: read while little waits; write while a due chunk is blocked; the
// server side first waits for its connection. A socket with nothing to wait for leaves epoll: one
// whose reading side has ended stays readable (end of stream) for as long as the link lives, which
// is until the other peer closes too, and would wake the loop without pause.
void LatencyProxy::Impl::Watch(Link& link) {
  auto interest = [](const Direction& reading, const Direction& writing, bool ready) {
    std::uint32_t events = 0;
    if (ready && !reading.readDone && reading.queued < kMaxQueued) {
      events |= EPOLLIN | EPOLLRDHUP;
    }
    if (writing.blocked) {
      events |= EPOLLOUT;
    }
    return events;
  };
  auto apply = [this](End& end, int fd, std::uint32_t events) {
    epoll_event event{};
    event.data.ptr = &end;
    event.events = events;
    if (events == 0) {
      if (end.watched) {
        epoll_ctl(epoll, EPOLL_CTL_DEL, fd, &event);
        end.watched = false;
      }
      return;
    }
    epoll_ctl(epoll, end.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
    end.watched = true;
  };
  apply(link.clientEnd, link.client, interest(link.up, link.down, link.connected));
  apply(link.serverEnd, link.server, link.connected ? interest(link.down, link.up, true) : EPOLLOUT);
}

void LatencyProxy::Impl::Read(Direction& d) {
  char buffer[kChunk];
  const ssize_t n = recv(d.from, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    return;
  }
  const Clock::time_point now = Clock::now();
  Pending chunk;
  if (n > 0) {
    chunk.bytes.assign(buffer, static_cast<std::size_t>(n));
    if (options.bytesPerSecond > 0) {
      const auto sending = std::chrono::nanoseconds(n * 1000000000LL / options.bytesPerSecond);
      d.linkFree = std::max(d.linkFree, now) + sending;
    }
  } else {
    d.readDone = true;  // end of stream (or an error: passed on as the end)
  }
  chunk.due = std::max({now + Delay(), d.lastDue, options.bytesPerSecond > 0 ? d.linkFree : now});
  d.lastDue = chunk.due;
  d.queued += chunk.bytes.size();
  if (d.queue.empty()) {
    timers.emplace(chunk.due, &d);
  }
  d.queue.push_back(std::move(chunk));
}

void LatencyProxy::Impl::Write(Direction& d) {
  d.blocked = false;
  while (!d.queue.empty() && d.queue.front().due <= Clock::now()) {
    Pending& front = d.queue.front();
    if (front.bytes.empty()) {
      shutdown(d.to, SHUT_WR);
      ++d.link->finished;
    } else {
      while (d.written < front.bytes.size()) {
        const ssize_t n =
            send(d.to, front.bytes.data() + d.written, front.bytes.size() - d.written, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          d.blocked = true;
          return;
        }
        if (n <= 0) {
          d.link->finished = 2;  // the other side is gone: drop the link
          return;
        }
        d.written += static_cast<std::size_t>(n);
      }
      d.queued -= front.bytes.size();
    }
    d.written = 0;
    d.queue.pop_front();
  }
  if (!d.queue.empty()) {
    timers.emplace(d.queue.front().due, &d);
  }
}

void LatencyProxy::Impl::OnEvent(Link& link, int fd, std::uint32_t events) {
  if (fd == link.server && !link.connected) {
    int failed = 0;
    socklen_t size = sizeof failed;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &failed, &size);
    if (failed != 0 || (events & (EPOLLERR | EPOLLHUP)) != 0) {
      link.finished = 2;
      return;
    }
    link.connected = true;
    return;
  }
  Direction& reading = fd == link.client ? link.up : link.down;
  Direction& writing = fd == link.client ? link.down : link.up;
  if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0 && !reading.readDone && link.connected) {
    Read(reading);
  }
  // An error or hang-up while a write waits: the write fails and ends the link.
  if ((events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0 && writing.blocked) {
    Write(writing);
  }
}

void LatencyProxy::Impl::Close(Link* link) {
  for (Direction* d : {&link->up, &link->down}) {
    if (!d->queue.empty()) {
      timers.erase({d->queue.front().due, d});
    }
  }
  close(link->client);
  close(link->server);
  links.erase(link);
  delete link;
}

void LatencyProxy::Impl::Loop() {
  // The link is not to wait for the CPU behind the service it leads to: one thread carries every
  // connection, and when it queues behind the service's threads each chunk is late by as much.
  // Raising the priority needs the privilege; without it the thread runs as it is.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
  epoll_event events[128];
  while (!stopping) {
    int timeoutMs = 100;
    if (!timers.empty()) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(timers.begin()->first - Clock::now());
      timeoutMs = static_cast<int>(std::clamp<long long>(wait.count(), 0, 100));
    }
    const int n = epoll_wait(epoll, events, 128, timeoutMs);
    std::set<Link*> touched;
    for (int i = 0; i < n; ++i) {
      if (events[i].data.ptr == nullptr) {
        Accept();
        continue;
      }
      if (events[i].data.ptr == this) {
        continue;  // woken by Stop
      }
      const auto* end = static_cast<const End*>(events[i].data.ptr);
      Link* link = end->link;
      if (link->finished < 2) {
        OnEvent(*link, end->server ? link->server : link->client, events[i].events);
      }
      touched.insert(link);
    }
    const Clock::time_point now = Clock::now();
    while (!timers.empty() && timers.begin()->first <= now) {
      Direction* d = timers.begin()->second;
      timers.erase(timers.begin());
      Write(*d);
      touched.insert(d->link);
    }
    for (Link* link : touched) {
      if (link->finished >= 2) {
        Close(link);
      } else {
        Watch(*link);
      }
    }
  }
  for (Link* link : std::set<Link*>(links)) {
    Close(link);
  }
}

LatencyProxy::LatencyProxy() : impl_(std::make_unique<Impl>()) {}

LatencyProxy::~LatencyProxy() {
  Stop();
}

bool LatencyProxy::Start(const LatencyOptions& options) {
  Impl& m = *impl_;
  m.options = options;
  m.random.seed(options.seed);
  sockaddr_in address{};
  if (!Resolve(options.listenHost, options.listenPort, address)) {
    m.error = "cannot resolve " + options.listenHost;
    return false;
  }
  m.listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  const int one = 1;
  setsockopt(m.listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  socklen_t size = sizeof address;
  if (bind(m.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m.listener, SOMAXCONN) != 0 ||
      getsockname(m.listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    m.error = std::string("cannot listen: ") + std::strerror(errno);
    close(m.listener);
    m.listener = -1;
    return false;
  }
  m.port = ntohs(address.sin_port);
  m.epoll = epoll_create1(0);
  m.wake = eventfd(0, EFD_NONBLOCK);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = nullptr;
  epoll_ctl(m.epoll, EPOLL_CTL_ADD, m.listener, &event);
  event.data.ptr = &m;
  epoll_ctl(m.epoll, EPOLL_CTL_ADD, m.wake, &event);
  m.stopping = false;
  m.thread = std::thread([&m] { m.Loop(); });
  return true;
}

void LatencyProxy::Stop() {
  Impl& m = *impl_;
  if (!m.thread.joinable()) {
    return;
  }
  m.stopping = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto ignored = write(m.wake, &one, sizeof one);
  m.thread.join();
  for (int fd : {m.listener, m.epoll, m.wake}) {
    close(fd);
  }
  m.listener = m.epoll = m.wake = -1;
}

int LatencyProxy::Port() const {
  return impl_->port;
}

std::string LatencyProxy::Error() const {
  return impl_->error;
}

std::uint64_t LatencyProxy::Connections() const {
  return impl_->accepted.load();
}

}  // namespace jiema::tools
