#include "platform/posix/curl_sockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace jiema::platform::curl {

void ConnectionSockets::Watch(CURL* easy) {
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &ConnectionSockets::Open);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &ConnectionSockets::Close);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
}

void ConnectionSockets::RetireClosing() const {
  for (const curl_socket_t socket : sockets_) {
    pollfd probe{socket, POLLIN | POLLRDHUP, 0};
    if (::poll(&probe, 1, 0) <= 0 || probe.revents == 0) {
      continue;
    }
    ::shutdown(socket, SHUT_RD);
    char sink[4096];
    while (::recv(socket, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
  }
}

curl_socket_t ConnectionSockets::Open(void* self, curlsocktype, curl_sockaddr* address) {
  const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socket != CURL_SOCKET_BAD) {
    static_cast<ConnectionSockets*>(self)->sockets_.push_back(socket);
  }
  return socket;
}

int ConnectionSockets::Close(void* self, curl_socket_t socket) {
  std::erase(static_cast<ConnectionSockets*>(self)->sockets_, socket);
  return ::close(socket);
}

}  // namespace jiema::platform::curl
