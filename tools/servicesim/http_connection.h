// One connection of the simulated service's server: reads requests, hands them to the handler and
// delivers the replies (whole, stalled, trickled, truncated or reset). Everything a connection does
// runs on its own strand; other threads only ask it to stop.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "http_server.h"

namespace jiema::sim {

class Connection;

// What the connections of one server share.
struct ServerShared {
  RequestHandler handler;
  ServerLimits limits;
  std::atomic<bool> stopping{false};
  std::mutex mu;
  std::condition_variable ended;                                // a connection went away
  std::map<const Connection*, std::weak_ptr<Connection>> live;  // guarded by mu
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  using TlsStream = boost::asio::ssl::stream<Socket>;

  Connection(Socket socket, boost::asio::ssl::context* tls, ServerShared& shared);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Start();
  void Stop();  // from any thread

 private:
  enum class Phase { kHandshake, kReading, kStalled, kWriting, kTrickling, kClosed };
  enum class Deadline { kNone, kHandshake, kIdle, kRead, kWrite, kStop };

  Socket& Tcp();
  template <class Buffers, class Done>
  void Write(const Buffers& buffers, Done done);
  void ArmDeadline(int seconds, Deadline kind);
  void DisarmDeadline();
  void OnDeadline(Deadline kind);

  void BeginRequest();
  void ReadMore();
  void OnRead(const boost::system::error_code& ec, std::size_t bytes);
  void Parse();
  bool HeaderRefused();
  void Dispatch();
  void Deliver();
  void SendTrickle(std::size_t offset);
  void AfterReply();
  void Refuse(int status);
  std::string HeaderText(int status, std::size_t length, const std::string& contentType, bool head) const;

  void Reset();
  void CloseGracefully();
  void CloseNow();

  ServerShared& shared_;
  const boost::asio::any_io_executor executor_;  // the connection's strand
  std::variant<Socket, TlsStream> stream_;
  boost::asio::steady_timer deadline_, pause_;
  std::uint64_t deadlineGeneration_ = 0;
  Deadline expired_ = Deadline::kNone;
  Phase phase_ = Phase::kReading;
  bool stopping_ = false;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  bool headerChecked_ = false;
  int served_ = 0;
  bool closeAfter_ = false;  // the connection closes after this reply
  bool askedClose_ = false;  // the reply says "Connection: close"
  bool head_ = false;
  WireReply reply_;
  std::string out_;  // the bytes of the write in progress
};

}  // namespace jiema::sim
