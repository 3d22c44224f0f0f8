#include "net_http/test_socket.h"

#include <cstdint>
#include <mutex>

namespace jiema::test {

void InitSockets() {
#ifdef _WIN32
  // Servers and clients may start on several threads; call_once makes the later ones wait until
  // the startup has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
#endif
}

Socket ListenLoopback(int& port) {
  InitSockets();
  Socket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
#ifndef _WIN32
  // A server may be started again on the port of one that stopped while connections it closed
  // linger there; both listeners need the option for that.
  int on = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(s, 64);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return s;
}

Socket AcceptOne(Socket listener) {
  return ::accept(listener, nullptr, nullptr);
}

Socket ConnectLoopback(int port) {
  InitSockets();
  Socket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<unsigned short>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // The caller gets only kNoSocket on failure and could not close this one.
    CloseSocket(s);
    return kNoSocket;
  }
  return s;
}

std::string ReceiveSome(Socket s, std::size_t max) {
  std::string buffer(max, '\0');
  const auto n = ::recv(s, buffer.data(), static_cast<int>(max), 0);
  // A result of 0 (end of stream) or -1 (error) both shrink the buffer to empty.
  buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return buffer;
}

bool SendAll(Socket s, std::string_view bytes) {
#ifdef MSG_NOSIGNAL
  constexpr int kFlags = MSG_NOSIGNAL;  // a client that hung up must not end the test with SIGPIPE
#else
  constexpr int kFlags = 0;
#endif
  // One send may take only part: if 4 of 10 bytes go, the loop continues with the other 6. Empty
  // input succeeds without a send.
  while (!bytes.empty()) {
    const auto n = ::send(s, bytes.data(), static_cast<int>(bytes.size()), kFlags);
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ShutdownBoth(Socket s) {
#ifdef _WIN32
  ::shutdown(s, SD_BOTH);
#else
  ::shutdown(s, SHUT_RDWR);
#endif
}

void WakeReceiver(Socket& s) {
#ifdef _WIN32
  ::closesocket(s);
  s = kNoSocket;
#else
  ::shutdown(s, SHUT_RDWR);
#endif
}

void CloseSocket(Socket s) {
#ifdef _WIN32
  ::closesocket(s);
#else
  ::close(s);
#endif
}

void ResetSocket(Socket s) {
  // Lingering with a zero timeout has to be set before the close, which then drops unsent data.
  linger option{};
  option.l_onoff = 1;
  option.l_linger = 0;
  ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&option), sizeof option);
  CloseSocket(s);
}

}  // namespace jiema::test
