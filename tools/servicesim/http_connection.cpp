#include "http_connection.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>

#include "http_request.h"

namespace jiema::sim {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

constexpr std::size_t kMaxTarget = 8192;
constexpr std::size_t kReadChunk = 8192;

std::string_view View(boost::beast::string_view s) {
  return {s.data(), s.size()};
}

}  // namespace

Connection::Connection(Socket socket, asio::ssl::context* tls, ServerShared& shared)
    : shared_(shared),
      executor_(socket.get_executor()),
      stream_(tls ? std::variant<Socket, TlsStream>(std::in_place_type<TlsStream>, std::move(socket), *tls)
                  : std::variant<Socket, TlsStream>(std::in_place_type<Socket>, std::move(socket))),
      deadline_(executor_),
      pause_(executor_) {}

Connection::~Connection() {
  std::lock_guard lock(shared_.mu);
  shared_.live.erase(this);
  shared_.ended.notify_all();
}

Connection::Socket& Connection::Tcp() {
  if (auto* plain = std::get_if<Socket>(&stream_))
    return *plain;
  return std::get<TlsStream>(stream_).next_layer();
}

template <class Buffers, class Done>
void Connection::Write(const Buffers& buffers, Done done) {
  ArmDeadline(shared_.limits.writeTimeoutS, Deadline::kWrite);
  std::visit(
      [&](auto& stream) {
        asio::async_write(
            stream, buffers,
            [self = shared_from_this(), done = std::move(done)](const error_code& ec, std::size_t) {
              self->DisarmDeadline();
              self->expired_ = Deadline::kNone;
              done(!ec);
            });
      },
      stream_);
}

void Connection::Start() {
  {
    std::lock_guard lock(shared_.mu);
    shared_.live.emplace(this, weak_from_this());
  }
  asio::post(executor_, [self = shared_from_this()] {
    if (self->shared_.stopping)
      return self->CloseNow();
    auto* tls = std::get_if<TlsStream>(&self->stream_);
    if (tls == nullptr)
      return self->BeginRequest();
    self->phase_ = Phase::kHandshake;
    self->ArmDeadline(self->shared_.limits.readTimeoutS, Deadline::kHandshake);
    tls->async_handshake(asio::ssl::stream_base::server, [self](const error_code& ec) {
      self->DisarmDeadline();
      self->expired_ = Deadline::kNone;
      if (ec || self->stopping_)
        return self->CloseNow();
      self->BeginRequest();
    });
  });
}

void Connection::Stop() {
  asio::post(executor_, [self = shared_from_this()] {
    self->stopping_ = true;
    switch (self->phase_) {
      case Phase::kHandshake:
      case Phase::kReading:
        self->OnDeadline(Deadline::kStop);
        break;
      case Phase::kStalled:
      case Phase::kTrickling:
        self->pause_.cancel();  // a stalled reply goes out now, a trickle ends
        break;
      case Phase::kWriting:  // closes when the write is done
      case Phase::kClosed:
        break;
    }
  });
}

void Connection::ArmDeadline(int seconds, Deadline kind) {
  const std::uint64_t generation = ++deadlineGeneration_;
  deadline_.expires_after(std::chrono::seconds(seconds));
  deadline_.async_wait([self = shared_from_this(), generation, kind](const error_code& ec) {
    if (!ec && generation == self->deadlineGeneration_)
      self->OnDeadline(kind);
  });
}

void Connection::DisarmDeadline() {
  ++deadlineGeneration_;
  deadline_.cancel();
}

void Connection::OnDeadline(Deadline kind) {
  expired_ = kind;
  error_code ignored;
  Tcp().cancel(ignored);  // the pending operation ends with operation_aborted
}

void Connection::BeginRequest() {
  parser_.emplace();
  parser_->header_limit(1U << 20);
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  parser_->eager(true);
  headerChecked_ = false;
  closeAfter_ = askedClose_ = head_ = false;
  phase_ = Phase::kReading;
  Parse();  // a pipelined request may be buffered already
}

void Connection::ReadMore() {
  phase_ = Phase::kReading;
  if (stopping_)
    return CloseGracefully();
  // Before the first byte of a request the connection is idle; after it, the request's bytes are late.
  const bool idle = buffer_.size() == 0 && !parser_->got_some();
  ArmDeadline(idle ? shared_.limits.keepAliveTimeoutS : shared_.limits.readTimeoutS,
              idle ? Deadline::kIdle : Deadline::kRead);
  const auto space = buffer_.prepare(kReadChunk);
  std::visit(
      [&](auto& stream) {
        stream.async_read_some(space, [self = shared_from_this()](const error_code& ec, std::size_t bytes) {
          self->OnRead(ec, bytes);
        });
      },
      stream_);
}

void Connection::OnRead(const error_code& ec, std::size_t bytes) {
  DisarmDeadline();
  const Deadline expired = std::exchange(expired_, Deadline::kNone);
  if (stopping_)
    return CloseGracefully();
  if (!ec) {
    buffer_.commit(bytes);
    return Parse();
  }
  if (expired == Deadline::kIdle)
    return CloseGracefully();
  if (expired == Deadline::kRead) {
    // A request whose bytes stopped: answered 400 once its first line is in, else dropped.
    const auto data = buffer_.data();
    const std::string_view seen(static_cast<const char*>(data.data()), data.size());
    if (parser_->is_header_done() || seen.find('\n') != std::string_view::npos)
      return Refuse(400);
  }
  CloseNow();
}

void Connection::Parse() {
  for (;;) {
    if (parser_->is_header_done() && !headerChecked_) {
      headerChecked_ = true;
      if (HeaderRefused())
        return;
    }
    if (parser_->is_done() || buffer_.size() == 0)
      break;
    error_code ec;
    const std::size_t used = parser_->put(buffer_.data(), ec);
    buffer_.consume(used);
    if (ec == http::error::need_more) {
      if (used == 0)
        break;
      continue;
    }
    if (ec)
      return Refuse(400);
    if (used == 0)
      break;
  }
  if (parser_->is_done())
    return Dispatch();
  ReadMore();
}

// Checks the request line and the headers; true when the request got its refusal (or, expecting
// "100-continue", its interim reply, after which reading goes on).
bool Connection::HeaderRefused() {
  const auto& head = parser_->get();
  if (!KnownMethod(View(head.method_string())) || (head.version() != 10 && head.version() != 11)) {
    Refuse(400);
    return true;
  }
  if (head.target().size() > kMaxTarget) {
    Refuse(414);
    return true;
  }
  const std::string encoding = Trimmed(View(head[http::field::content_encoding]));
  const bool hasBody = parser_->chunked() || parser_->content_length().value_or(0) > 0;
  if (hasBody && (encoding == "gzip" || encoding == "deflate" || encoding.find("br") != std::string::npos)) {
    Refuse(400);  // the service reads no compressed bodies
    return true;
  }
  if (Trimmed(View(head[http::field::expect])) != "100-continue")
    return false;
  phase_ = Phase::kWriting;
  out_ = "HTTP/1.1 100 Continue\r\n\r\n";
  Write(asio::buffer(out_), [self = shared_from_this()](bool ok) {
    if (!ok)
      return self->CloseNow();
    self->phase_ = Phase::kReading;
    self->Parse();
  });
  return true;
}

void Connection::Dispatch() {
  auto& message = parser_->get();
  IncomingRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.path = DecodePath(std::string_view(request.target).substr(0, request.target.find('?')));
  for (const auto& field : message) {
    std::string value = Trimmed(View(field.value()));
    if (!value.empty())
      request.headers.emplace_back(std::string(field.name_string()), std::move(value));
  }
  std::stable_sort(request.headers.begin(), request.headers.end(),
                   [](const auto& a, const auto& b) { return LessIgnoringCase(a.first, b.first); });
  request.body = std::move(message.body());
  request.overTls = std::holds_alternative<TlsStream>(stream_);
  ++served_;
  const std::string connection = request.Header("Connection");
  askedClose_ = connection == "close" || served_ >= shared_.limits.keepAliveMaxRequests;
  closeAfter_ = askedClose_ || (message.version() == 10 && connection != "Keep-Alive");
  head_ = request.method == "HEAD";
  reply_ = AnsweredMethod(request.method) ? shared_.handler(request) : WireReply{404, "", ""};
  if (reply_.stallMs > 0 && !stopping_) {
    phase_ = Phase::kStalled;
    pause_.expires_after(std::chrono::milliseconds(reply_.stallMs));
    pause_.async_wait([self = shared_from_this()](const error_code&) { self->Deliver(); });
    return;
  }
  Deliver();
}

void Connection::Deliver() {
  using Shape = WireReply::Shape;
  if (reply_.shape == Shape::kReset)
    return Reset();
  out_ = HeaderText(reply_.status, reply_.body.size(), reply_.contentType, head_);
  if (head_) {
    reply_.shape = Shape::kWhole;
  } else if (reply_.shape == Shape::kWhole) {
    out_ += reply_.body;
  } else if (reply_.shape == Shape::kTruncate) {
    out_.append(reply_.body, 0, reply_.body.size() / 2);
  }
  phase_ = Phase::kWriting;
  Write(asio::buffer(out_), [self = shared_from_this()](bool ok) {
    const Shape shape = self->reply_.shape;
    if (!ok || shape == Shape::kTruncate)
      return self->CloseNow();  // a truncated reply: the client sees the connection end early
    if (shape == Shape::kTrickle)
      return self->SendTrickle(0);
    self->AfterReply();
  });
}

void Connection::SendTrickle(std::size_t offset) {
  phase_ = Phase::kTrickling;
  const std::size_t n = std::min(reply_.piece, reply_.body.size() - offset);
  out_.assign(reply_.body, offset, n);
  Write(asio::buffer(out_), [self = shared_from_this(), end = offset + n](bool ok) {
    if (!ok || (self->stopping_ && end < self->reply_.body.size()))
      return self->CloseNow();
    if (end >= self->reply_.body.size())
      return self->AfterReply();
    self->pause_.expires_after(std::chrono::milliseconds(self->reply_.pauseMs));
    self->pause_.async_wait([self, end](const error_code&) {
      if (self->stopping_)
        return self->CloseNow();
      self->SendTrickle(end);
    });
  });
}

void Connection::AfterReply() {
  if (closeAfter_ || stopping_)
    return CloseGracefully();
  BeginRequest();
}

void Connection::Refuse(int status) {
  buffer_.consume(buffer_.size());
  phase_ = Phase::kWriting;
  out_ = HeaderText(status, 0, "", false);
  Write(asio::buffer(out_), [self = shared_from_this()](bool ok) {
    if (!ok)
      return self->CloseNow();
    self->AfterReply();
  });
}

std::string Connection::HeaderText(int status, std::size_t length, const std::string& contentType,
                                   bool head) const {
  // Beast writes the fields in the order set: by name, as the service always has.
  http::response<http::empty_body> res;
  res.version(11);
  res.result(static_cast<unsigned>(status));
  if (head)
    res.set(http::field::accept_ranges, "bytes");
  const bool close = askedClose_ || stopping_;
  if (close)
    res.set(http::field::connection, "close");
  res.set(http::field::content_length, std::to_string(length));
  if (!contentType.empty())
    res.set(http::field::content_type, contentType);
  if (!close) {
    res.set(http::field::keep_alive, "timeout=" + std::to_string(shared_.limits.keepAliveTimeoutS) +
                                         ", max=" + std::to_string(shared_.limits.keepAliveMaxRequests));
  }
  std::ostringstream text;
  text << res.base();
  return text.str();
}

void Connection::Reset() {
  // With a zero linger time, close() sends RST instead of FIN.
  error_code ignored;
  Tcp().set_option(asio::socket_base::linger(true, 0), ignored);
  DisarmDeadline();
  Tcp().close(ignored);
  phase_ = Phase::kClosed;
}

void Connection::CloseGracefully() {
  auto* tls = std::get_if<TlsStream>(&stream_);
  if (tls == nullptr)
    return CloseNow();
  // close_notify without waiting for the peer's: as if it had come already.
  SSL_set_shutdown(tls->native_handle(), SSL_RECEIVED_SHUTDOWN);
  phase_ = Phase::kWriting;
  ArmDeadline(shared_.limits.writeTimeoutS, Deadline::kWrite);
  tls->async_shutdown([self = shared_from_this()](const error_code&) { self->CloseNow(); });
}

void Connection::CloseNow() {
  DisarmDeadline();
  pause_.cancel();
  error_code ignored;
  Tcp().shutdown(Socket::shutdown_both, ignored);
  Tcp().close(ignored);
  phase_ = Phase::kClosed;
}

}  // namespace jiema::sim
