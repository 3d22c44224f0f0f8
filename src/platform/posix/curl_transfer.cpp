// How an exchange runs on libcurl.
//
// Pool: idle handles wait in a stack, the most recently used on top, so the handles in use (and
// their open connections) follow the number of requests in flight; a handle unused for a while is
// closed with its connections.
//
// Time-outs: the exchange is driven here through the handle's multi handle, so that it wakes exactly
// at the limits instead of libcurl's once-a-second speed checks. Connecting has libcurl's own
// connect time-out; from the moment the request can go out, the exchange fails when no byte has
// moved (sent or received) for the idle limit. A reply that keeps coming, however slowly, is not cut
// by the idle limit: "no reply within N seconds" is what the limit promises, and a live server
// sending a long reply slowly is no fault of the server; the total deadline ends even such a reply.
//
// Repeated sends: when a request goes out on a reused connection and the connection turns out
// closed before any byte of a reply arrived (a send error, or end of stream or a receive error
// with nothing received), libcurl silently sends the same request again on a new connection, up to
// five times. The server may well have received and acted on the first one (a rent charged, say).
// libcurl offers no switch for this, so the pre-request callback, which runs before every send,
// refuses a second send of a request that got no reply in between: the exchange fails as a lost
// reply. GET and HEAD may be repeated as libcurl likes; a request the caller marks as one that may
// be sent again (reads, releases) goes out once more at most. The same callback refuses to re-post a
// body after a 307 or 308 to another origin (libcurl turns a POST into a GET for 301, 302 and 303).
//
// Connections a server is closing are retired before a request goes out on them: curl_sockets.h.
#include "platform/posix/curl_transfer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/posix/curl_session.h"
#include "platform/posix/curl_sockets.h"

namespace jiema::platform::curl {

using Clock = std::chrono::steady_clock;

struct Lease::Entry {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  std::shared_ptr<Generation> generation;
  Clock::time_point lastUsed;
  ConnectionSockets sockets;  // of the connections of `multi`; destroyed after them

  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    if (easy != nullptr) {
      curl_easy_cleanup(easy);
    }
    if (multi != nullptr) {
      curl_multi_cleanup(multi);
    }
  }
};

namespace {

// A handle idle for longer is closed (its connections are past reuse by then anyway).
constexpr auto kIdleHandleLife = std::chrono::seconds(30);

class Pool {
 public:
  std::unique_ptr<Lease::Entry> Take() {
    std::shared_ptr<Generation> generation = CurrentGeneration();
    std::vector<std::unique_ptr<Lease::Entry>> stale;  // closed outside the lock
    std::unique_ptr<Lease::Entry> entry;
    {
      std::lock_guard lock(mutex_);
      Trim(stale);
      while (!idle_.empty() && !entry) {
        entry = std::move(idle_.back());
        idle_.pop_back();
        if (entry->generation != generation) {
          stale.push_back(std::move(entry));
        }
      }
    }
    if (!entry) {
      entry = std::make_unique<Lease::Entry>();
      entry->easy = curl_easy_init();
      entry->multi = curl_multi_init();
      entry->generation = std::move(generation);
      if (entry->easy == nullptr || entry->multi == nullptr) {
        return nullptr;
      }
    }
    curl_easy_reset(entry->easy);
    Attach(entry->easy, *entry->generation);
    entry->sockets.Watch(entry->easy);
    entry->sockets.RetireClosing();
    return entry;
  }

  void Give(std::unique_ptr<Lease::Entry> entry) {
    std::vector<std::unique_ptr<Lease::Entry>> stale;
    entry->lastUsed = Clock::now();
    std::lock_guard lock(mutex_);
    Trim(stale);
    idle_.push_back(std::move(entry));
  }

 private:
  void Trim(std::vector<std::unique_ptr<Lease::Entry>>& stale) {
    const auto oldest = Clock::now() - kIdleHandleLife;
    std::size_t n = 0;
    while (n < idle_.size() && idle_[n]->lastUsed < oldest) {
      ++n;
    }
    for (std::size_t i = 0; i < n; ++i) {
      stale.push_back(std::move(idle_[i]));
    }
    idle_.erase(idle_.begin(), idle_.begin() + static_cast<std::ptrdiff_t>(n));
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Lease::Entry>> idle_;  // the most recently used last
};

// Never destroyed: detached threads may still be in a request while the process ends.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

// What the callbacks of one exchange share.
struct Exchange {
  CURL* handle = nullptr;
  bool mayRepeat = false;
  int resendsLeft = 0;  // for a request that may not be repeated at will
  std::size_t maxBytes = 0;
  std::size_t received = 0;
  TransferResult result;
  int sends = 0;
  bool answered = false;  // a status line arrived since the last send
  long lastStatus = 0;
  std::string lastOrigin;
  bool connected = false;
  Clock::time_point activity;
  curl_off_t sent = 0;
  curl_off_t got = 0;

  bool Take(std::size_t n) {
    received += n;
    activity = Clock::now();
    return maxBytes == 0 || received <= maxBytes;
  }
};

std::string Lower(const char* text) {
  std::string out = text != nullptr ? text : "";
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// "scheme://host:port" of the URL the handle is about to request.
std::string CurrentOrigin(CURL* handle) {
  const char* url = nullptr;
  curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url);
  CURLU* parts = curl_url();
  std::string origin;
  if (parts != nullptr && url != nullptr && curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(parts, CURLUPART_HOST, &host, 0);
    curl_url_get(parts, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    origin = Lower(scheme) + "://" + Lower(host) + ":" + (port != nullptr ? port : "");
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(parts);
  return origin;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (!x.Take(line.size())) {
    return 0;
  }
  if (line.starts_with("HTTP/")) {
    x.result.headers.clear();
    const std::size_t space = line.find(' ');
    x.lastStatus =
        space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    x.answered = true;
  }
  x.result.headers.append(line);
  return line.size();
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  if (!x.Take(size * count)) {
    return 0;
  }
  x.result.body.append(data, size * count);
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t got, curl_off_t, curl_off_t sent) {
  auto& x = *static_cast<Exchange*>(user);
  if (got != x.got || sent != x.sent) {
    x.got = got;
    x.sent = sent;
    x.activity = Clock::now();
  }
  return 0;
}

int OnBeforeSend(void* user, char*, char*, int, int) {
  auto& x = *static_cast<Exchange*>(user);
  const std::string origin = CurrentOrigin(x.handle);
  if (x.sends > 0 && !x.mayRepeat) {
    if (!x.answered) {
      if (x.resendsLeft == 0) {
        return CURL_PREREQFUNC_ABORT;  // the same request again: its reply was lost, not its effect
      }
      --x.resendsLeft;
    }
    if ((x.lastStatus == 307 || x.lastStatus == 308) && origin != x.lastOrigin) {
      return CURL_PREREQFUNC_ABORT;  // the body would go to another origin
    }
  }
  ++x.sends;
  x.answered = false;
  x.lastOrigin = origin;
  x.connected = true;
  x.activity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

bool Mentions(std::string_view text, std::string_view part) {
  return Lower(std::string(text).c_str()).find(part) != std::string::npos;
}

TransportFailure FailureOf(CURLcode outcome, CURL* handle, const char* message) {
  if (outcome == CURLE_PEER_FAILED_VERIFICATION) {
    long verify = 0;
    curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &verify);
    constexpr long kExpired = 10;
    constexpr long kHostMismatch = 62;
    constexpr long kAddressMismatch = 64;
    // libcurl checks the name itself after the chain passed, and says so only in its message.
    if (verify == kHostMismatch || verify == kAddressMismatch || Mentions(message, "target host name")) {
      return TransportFailure::kCertificateNameMismatch;
    }
    return verify == kExpired ? TransportFailure::kCertificateExpired
                              : TransportFailure::kCertificateUntrusted;
  }
  if (outcome == CURLE_SSL_CONNECT_ERROR &&
      (Mentions(message, "protocol version") || Mentions(message, "unsupported protocol") ||
       Mentions(message, "no protocols available"))) {
    return TransportFailure::kTlsVersion;
  }
  return TransportFailure::kOther;
}

// Milliseconds until `when`, at least 1.
int MillisUntil(Clock::time_point when, Clock::time_point now) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return static_cast<int>(std::clamp<long long>(ms, 1, 1000));
}

}  // namespace

Lease::Lease() : entry_(ThePool().Take()) {}

Lease::~Lease() {
  if (entry_) {
    ThePool().Give(std::move(entry_));
  }
}

CURL* Lease::get() const {
  return entry_ ? entry_->easy : nullptr;
}

CURLM* Lease::multi() const {
  return entry_ ? entry_->multi : nullptr;
}

TransferResult Run(Lease& lease, const TransferLimits& limits, std::string_view verb, bool mayResend) {
  CURL* handle = lease.get();
  CURLM* multi = lease.multi();
  if (handle == nullptr) {
    return {};
  }
  Exchange x;
  x.handle = handle;
  x.mayRepeat = verb == "GET" || verb == "HEAD";
  x.resendsLeft = mayResend ? 1 : 0;
  x.maxBytes = limits.reply.maxBytes;
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &x);
  curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &OnBeforeSend);
  curl_easy_setopt(handle, CURLOPT_PREREQDATA, &x);
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  // 0 would mean libcurl's built-in 300 s; no limit is a practically endless one.
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs > 0 ? limits.connectMs : LONG_MAX);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.reply.totalMs));

  if (curl_multi_add_handle(multi, handle) != CURLM_OK) {
    return {};
  }
  const auto idle = std::chrono::milliseconds(limits.idleMs);
  CURLcode outcome = CURLE_OPERATION_TIMEDOUT;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      outcome = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      const CURLMsg* message = curl_multi_info_read(multi, &left);
      outcome = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
      break;
    }
    const Clock::time_point now = Clock::now();
    int waitMs = 1000;
    if (x.connected && limits.idleMs > 0) {
      if (now - x.activity >= idle) {
        break;  // removing the handle mid-exchange closes its connection
      }
      waitMs = MillisUntil(x.activity + idle, now);
    }
    curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
  }
  curl_multi_remove_handle(multi, handle);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  if (outcome != CURLE_OK) {
    x.result.failure = FailureOf(outcome, handle, errorText);
    // What arrived of a failed exchange is kept, except past the cap: that is no reply at all.
    if (x.maxBytes != 0 && x.received > x.maxBytes) {
      TransferResult nothing;
      nothing.failure = TransportFailure::kOther;
      return nothing;
    }
    return std::move(x.result);
  }
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &x.result.status);
  x.result.completed = true;
  return std::move(x.result);
}

}  // namespace jiema::platform::curl
