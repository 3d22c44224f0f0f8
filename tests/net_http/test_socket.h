#pragma once

// The few socket calls the test servers need, on Winsock and on BSD sockets. Test code only.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <string>
#include <string_view>

namespace jiema::test {

#ifdef _WIN32
using Socket = SOCKET;
inline constexpr Socket kNoSocket = INVALID_SOCKET;
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
#endif

// Starts the socket library (Winsock) once.
void InitSockets();
// A listening socket on 127.0.0.1: on `port` when it is not 0, else on a port the system picks;
// the port taken goes to `port`.
Socket ListenLoopback(int& port);
Socket AcceptOne(Socket listener);
// Connects to 127.0.0.1:port.
Socket ConnectLoopback(int port);
// Receives up to `max` bytes; empty on end of stream or error.
std::string ReceiveSome(Socket s, std::size_t max = 16384);
bool SendAll(Socket s, std::string_view bytes);
void ShutdownBoth(Socket s);
// Wakes a thread blocked in a receive on `s`. POSIX: a shutdown, which keeps the descriptor ours so
// that it can be closed after that thread has been joined (closing first would let the number be
// reused under the thread's feet). Winsock: only closing wakes the receive for sure, so the socket is
// closed here and set to kNoSocket.
void WakeReceiver(Socket& s);
void CloseSocket(Socket s);
// Closes with an immediate reset (RST) instead of an orderly close.
void ResetSocket(Socket s);

}  // namespace jiema::test
