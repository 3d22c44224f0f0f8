#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "net_http/test_socket.h"

namespace jiema::test {

// One request as it arrived: the raw bytes, split into the request line, the header lines in order
// and the body (read by Content-Length).
struct CapturedRequest {
  std::string raw;
  std::string requestLine;
  std::vector<std::string> headerLines;
  std::string body;

  std::string Method() const { return requestLine.substr(0, requestLine.find(' ')); }
  std::string Target() const;
  // Values of the lines with this name (compared without case), in order.
  std::vector<std::string> Values(std::string_view name) const;
  // The header lines whose names are not in `skip` (compared without case).
  std::vector<std::string> LinesWithout(std::initializer_list<std::string_view> skip) const;
};

// What the server does with a request.
struct Answer {
  // kStream: `bytes`, then `repeat` over and over until the client hangs up.
  // kHangup: an orderly close (FIN) without a reply; kReset: a reset (RST).
  enum class Kind { kReply, kStall, kReset, kHangup, kStream } kind = Kind::kReply;
  std::string bytes;   // the whole reply for kReply
  bool close = false;  // close the connection after the reply
  int stepMs = 0;      // > 0: one byte at a time, this long apart
  std::string repeat;
  bool headAtOnce = false;  // kStream: `bytes` at full speed, only `repeat` paced
};

// "HTTP/1.1 <status>" + extra header lines (each ended by CR LF) + Content-Length + body.
Answer Reply(int status, std::string_view extraHeaders = {}, std::string_view body = "ok");
Answer Stall();
Answer Reset();
Answer Hangup();
// The answer sent one byte every `stepMs`.
Answer Paced(Answer answer, int stepMs);
// A reply that never ends: `head`, then `repeat` for ever, `stepMs` apart per byte (0: at full speed);
// an empty `repeat`: `head`, then silence until the client hangs up.
Answer Endless(std::string head, std::string repeat, int stepMs = 0, bool headAtOnce = false);

// A loopback HTTP server for the tests: records every request's raw bytes and answers as the
// responder says (by default 200 with the body "ok"). Keeps connections open between requests.
class CaptureServer {
 public:
  using Responder = std::function<Answer(const CapturedRequest&)>;

  CaptureServer();
  explicit CaptureServer(Responder responder);
  // Listening on `port` (0: any); a server started again on the port of one that stopped.
  CaptureServer(Responder responder, int port);
  // A server that sends `bytes` as soon as a connection opens and closes it, whatever the client
  // sends (a TLS client gets no handshake, just these bytes).
  static std::unique_ptr<CaptureServer> Greeting(std::string bytes);
  ~CaptureServer();
  CaptureServer(const CaptureServer&) = delete;
  CaptureServer& operator=(const CaptureServer&) = delete;

  int Port() const { return port_; }
  std::string Url(std::string_view path = "/") const;  // http://127.0.0.1:<port><path>
  std::vector<CapturedRequest> Requests() const;
  std::size_t ConnectionCount() const { return connections_.load(); }
  // Bytes of the endless answers' `repeat` part that went out while the client held the connection.
  std::size_t StreamedBytes() const { return streamed_.load(); }

 private:
  void AcceptLoop();
  void Serve(Socket client);

  Responder responder_;
  std::string greeting_;
  Socket listener_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  std::atomic<std::size_t> streamed_{0};
  mutable std::mutex mutex_;
  std::vector<CapturedRequest> requests_;
  std::vector<Socket> clients_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// Reads one request (head and Content-Length body) from the socket; false at end of stream.
bool ReadRequest(Socket s, std::string& pending, CapturedRequest& request);

}  // namespace jiema::test
