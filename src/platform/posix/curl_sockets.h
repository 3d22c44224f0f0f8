#pragma once

#include <curl/curl.h>

#include <vector>

// Closed connections: libcurl judges an idle connection alive when one byte can be peeked from its
// socket. A server closing an idle TLS connection first sends a close_notify record, which is such
// a byte, so libcurl would send the next request into a connection the server has already given up.
// Before every exchange the handle's idle connections are checked here: on an idle HTTP/1.1
// connection nothing may arrive, so a socket with anything to read (a record, end of stream, an
// error) belongs to a connection that is closing. Its receiving side is shut and drained, which
// leaves libcurl's own peek seeing end of stream: libcurl retires the connection and opens a fresh
// one, before any byte of the request was sent.
namespace jiema::platform::curl {

// The sockets the connections of one multi handle have open. Used by one thread at a time (the
// lease's), and it must outlive the multi handle's connections.
class ConnectionSockets {
 public:
  // Opens and closes the sockets of connections `easy` makes from now on through this object. A
  // connection keeps the close callback it was opened with, so this goes on after every reset.
  void Watch(CURL* easy);
  // While no exchange is under way on the multi handle: every connection it keeps is idle.
  void RetireClosing() const;

 private:
  static curl_socket_t Open(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int Close(void* self, curl_socket_t socket);

  std::vector<curl_socket_t> sockets_;
};

}  // namespace jiema::platform::curl
