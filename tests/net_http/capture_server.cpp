#include "net_http/capture_server.h"

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace jiema::test {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char above
    // 127 can have.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Without a colon, find returns npos and the whole line counts as the name.
std::string_view NameOf(std::string_view line) {
  return line.substr(0, line.find(':'));
}

std::string_view ValueOf(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    return {};
  }
  line.remove_prefix(colon + 1);
  while (!line.empty() && line.front() == ' ') {
    line.remove_prefix(1);
  }
  return line;
}

}  // namespace

// Takes what lies between the first and the last space: GET /a HTTP/1.1 has them at 3 and 6, which
// gives the two characters /a.
std::string CapturedRequest::Target() const {
  const std::size_t first = requestLine.find(' ');
  const std::size_t last = requestLine.rfind(' ');
  return requestLine.substr(first + 1, last - first - 1);
}

// A repeated header gives one value per line, in the order received.
std::vector<std::string> CapturedRequest::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const std::string& line : headerLines) {
    if (SameName(NameOf(line), name)) {
      values.emplace_back(ValueOf(line));
    }
  }
  return values;
}

std::vector<std::string> CapturedRequest::LinesWithout(std::initializer_list<std::string_view> skip) const {
  std::vector<std::string> lines;
  for (const std::string& line : headerLines) {
    bool skipped = false;
    for (std::string_view name : skip) {
      skipped = skipped || SameName(NameOf(line), name);
    }
    if (!skipped) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The extra headers go in as they are, right before Content-Length, so each must bring its own
// \r\n.
Answer Reply(int status, std::string_view extraHeaders, std::string_view body) {
  Answer answer;
  answer.bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + std::string(extraHeaders) +
                 "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
  return answer;
}

Answer Stall() {
  Answer answer;
  answer.kind = Answer::Kind::kStall;
  return answer;
}
Answer Reset() {
  Answer answer;
  answer.kind = Answer::Kind::kReset;
  return answer;
}
Answer Hangup() {
  Answer answer;
  answer.kind = Answer::Kind::kHangup;
  return answer;
}
// The pause follows every byte, so 100 bytes at 5 ms take at least half a second.
Answer Paced(Answer answer, int stepMs) {
  answer.stepMs = stepMs;
  return answer;
}
// With headAtOnce the head is sent without pauses and only the repeated part is paced. An empty
// repeat sends the head once and then holds the connection open.
Answer Endless(std::string head, std::string repeat, int stepMs, bool headAtOnce) {
  return Answer{Answer::Kind::kStream, std::move(head), false, stepMs, std::move(repeat), headAtOnce};
}

namespace {

bool SendAnswer(Socket s, std::string_view bytes, int stepMs, const std::atomic<bool>& stopping,
                std::atomic<std::size_t>* sent = nullptr) {
  if (stepMs <= 0) {
    const bool all = SendAll(s, bytes);
    if (all && sent != nullptr) {
      *sent += bytes.size();
    }
    return all;
  }
  for (char byte : bytes) {
    if (stopping || !SendAll(s, std::string_view(&byte, 1))) {
      return false;
    }
    if (sent != nullptr) {
      ++*sent;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
  }
  return true;
}

}  // namespace

// Reads one request from the connection. Bytes received beyond it stay in pending for the next
// call, so the caller must pass the same string each time. False means that receiving ended before
// the request was complete.
bool ReadRequest(Socket s, std::string& pending, CapturedRequest& request) {
  std::size_t headEnd;
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    std::string more = ReceiveSome(s);
    if (more.empty()) {
      return false;
    }
    pending += more;
  }
  const std::string head = pending.substr(0, headEnd);
  request = {};
  std::size_t start = 0;
  // The last line has no \r\n of its own, so end becomes head.size() and start moves past it,
  // which ends the loop.
  for (bool first = true; start <= head.size(); first = false) {
    std::size_t end = head.find("\r\n", start);
    if (end == std::string::npos) {
      end = head.size();
    }
    std::string line = head.substr(start, end - start);
    if (first) {
      request.requestLine = std::move(line);
    } else {
      request.headerLines.push_back(std::move(line));
    }
    start = end + 2;
  }
  std::size_t length = 0;
  // Without the header the length stays 0; if it is repeated, the last value counts.
  for (const std::string& value : request.Values("Content-Length")) {
    length = static_cast<std::size_t>(std::strtoul(value.c_str(), nullptr, 10));
  }
  // The 4 is the blank line's \r\n\r\n: a head of 20 bytes and a body of 5 make 29.
  const std::size_t total = headEnd + 4 + length;
  while (pending.size() < total) {
    std::string more = ReceiveSome(s);
    if (more.empty()) {
      return false;
    }
    pending += more;
  }
  request.raw = pending.substr(0, total);
  request.body = pending.substr(headEnd + 4, length);
  pending.erase(0, total);
  return true;
}

CaptureServer::CaptureServer() : CaptureServer([](const CapturedRequest&) { return Reply(200); }) {}

CaptureServer::CaptureServer(Responder responder) : CaptureServer(std::move(responder), 0) {}

CaptureServer::CaptureServer(Responder responder, int port) : responder_(std::move(responder)), port_(port) {
  listener_ = ListenLoopback(port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

CaptureServer::~CaptureServer() {
  // Set before the wake-up connection, so the acceptor sees it when AcceptOne returns.
  stopping_ = true;
  // Wake the acceptor with a connection of our own, then end every open connection.
  Socket wake = ConnectLoopback(port_);
  // After this join no client or worker can be added, so the loops below see complete lists.
  acceptor_.join();
  if (wake != kNoSocket) {
    CloseSocket(wake);
  }
  {
    std::lock_guard lock(mutex_);
    for (Socket& client : clients_) {
      if (client != kNoSocket) {
        WakeReceiver(client);
      }
    }
  }
  // Joined without holding the mutex, which a serving thread may still need to finish.
  for (std::thread& worker : workers_) {
    worker.join();
  }
  // Only now, with every serving thread gone, may the remaining sockets be closed.
  for (Socket& client : clients_) {
    if (client != kNoSocket) {
      CloseSocket(client);
      client = kNoSocket;
    }
  }
  CloseSocket(listener_);
}

std::string CaptureServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Returns a copy, since serving threads may append while the caller reads.
std::vector<CapturedRequest> CaptureServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void CaptureServer::AcceptLoop() {
  while (true) {
    Socket client = AcceptOne(listener_);
    if (stopping_ || client == kNoSocket) {
      if (client != kNoSocket) {
        CloseSocket(client);
      }
      return;
    }
    ++connections_;
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
    workers_.emplace_back([this, client] { Serve(client); });
  }
}

std::unique_ptr<CaptureServer> CaptureServer::Greeting(std::string bytes) {
  auto server = std::make_unique<CaptureServer>();
  server->greeting_ = std::move(bytes);  // read by connections accepted from now on
  return server;
}

void CaptureServer::Serve(Socket client) {
  if (!greeting_.empty()) {
    SendAll(client, greeting_);
    ShutdownBoth(client);
    return;
  }
  std::string pending;
  CapturedRequest request;
  while (ReadRequest(client, pending, request)) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    Answer answer = responder_(request);
    if (answer.kind == Answer::Kind::kStall) {
      while (!ReceiveSome(client).empty()) {
      }
      return;
    }
    if (answer.kind == Answer::Kind::kReset) {
      {
        std::lock_guard lock(mutex_);
        for (Socket& known : clients_) {
          known = known == client ? kNoSocket : known;
        }
      }
      ResetSocket(client);
      return;
    }
    if (answer.kind == Answer::Kind::kHangup) {
      ShutdownBoth(client);
      return;
    }
    if (answer.kind == Answer::Kind::kStream) {
      if (SendAnswer(client, answer.bytes, answer.headAtOnce ? 0 : answer.stepMs, stopping_)) {
        while (!answer.repeat.empty() &&
               SendAnswer(client, answer.repeat, answer.stepMs, stopping_, &streamed_)) {
        }
        while (answer.repeat.empty() && !ReceiveSome(client).empty()) {
        }
      }
      ShutdownBoth(client);
      return;
    }
    if (!SendAnswer(client, answer.bytes, answer.stepMs, stopping_) || answer.close) {
      ShutdownBoth(client);
      return;
    }
  }
}

}  // namespace jiema::test
