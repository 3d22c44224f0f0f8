#include "support/nginx_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace jiema::test {
namespace {

namespace fs = std::filesystem;

// A port nobody listens on right now: bound, read back and given up again.
int FreeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(probe);
  return port;
}

bool Accepts(int port) {
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(client);
  return ok;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Config(const NginxOptions& options, const fs::path& dir, int port) {
  const std::string d = dir.string();
  std::ostringstream c;
  c << "master_process off;\n"
    << "pid " << d << "/nginx.pid;\n"
    << "error_log " << d << "/error.log info;\n"
    << "events { worker_connections " << options.workerConnections << "; }\n"
    << "http {\n"
    << "  log_format plain '$connection $connection_requests $status \"$request\" \"$request_body\" "
       "$ssl_session_reused';\n"
    << "  access_log " << d << "/access.log plain;\n"
    << "  client_body_temp_path " << d << "/body;\n"
    << "  proxy_temp_path " << d << "/proxy;\n"
    << "  fastcgi_temp_path " << d << "/fastcgi;\n"
    << "  uwsgi_temp_path " << d << "/uwsgi;\n"
    << "  scgi_temp_path " << d << "/scgi;\n"
    << "  keepalive_requests " << options.keepaliveRequests << ";\n"
    << "  keepalive_timeout " << options.keepaliveTimeout << ";\n"
    << "  server {\n"
    << "    listen 127.0.0.1:" << port << " ssl;\n"
    << "    ssl_certificate " << options.certificateFile << ";\n"
    << "    ssl_certificate_key " << options.keyFile << ";\n"
    << "    ssl_protocols " << options.protocols
    << ";\n"
    // Old protocol versions only at the lowest security level; the client is to refuse them itself.
    << "    ssl_ciphers DEFAULT:@SECLEVEL=0;\n"
    << "    location / {\n"
    << "      proxy_pass http://127.0.0.1:" << options.upstreamPort << ";\n"
    << "      proxy_http_version 1.1;\n"
    << "      proxy_set_header Connection \"\";\n"
    << "      proxy_connect_timeout 2s;\n"
    << "    }\n"
    << "  }\n"
    << "}\n";
  return c.str();
}

}  // namespace

std::string NginxProxy::Program() {
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"}) {
    if (::access(candidate, X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

bool NginxProxy::Start(const NginxOptions& options) {
  Stop();
  const std::string program = Program();
  if (program.empty()) {
    error_ = "nginx is not installed";
    return false;
  }
  std::string pattern = (fs::temp_directory_path() / "jiema-nginx-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error_ = "no temporary directory";
    return false;
  }
  directory_ = pattern;
  // A port taken by someone else between the probe and nginx's bind: try another one.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreeLoopbackPort();
    const fs::path conf = fs::path(directory_) / "nginx.conf";
    std::ofstream(conf) << Config(options, directory_, port_);
    std::vector<std::string> args = {
        program, "-p", directory_, "-c", conf.string(), "-e", directory_ + "/error.log", "-g", "daemon off;"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close_range(3, ~0U, 0);  // the test's own sockets (its servers' listeners) stay the test's
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      if (Accepts(port_)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) {
      break;  // running but not listening: no point in another port
    }
  }
  error_ = "nginx did not start: " + ReadAll(fs::path(directory_) / "error.log");
  Stop();
  return false;
}

void NginxProxy::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (!directory_.empty()) {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    directory_.clear();
  }
}

bool NginxProxy::WaitUntilConnectionsClosed(int limitMs) const {
  constexpr int kEstablished = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    std::istringstream table(ReadAll("/proc/net/tcp"));
    std::string line;
    std::getline(table, line);  // the column titles
    bool open = false;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const std::size_t colon = remote.find(':');
      if (colon != std::string::npos && std::stoi(remote.substr(colon + 1), nullptr, 16) == port_ &&
          std::stoi(state, nullptr, 16) == kEstablished) {
        open = true;
      }
    }
    if (!open) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string NginxProxy::AccessLog() const {
  return directory_.empty() ? std::string() : ReadAll(fs::path(directory_) / "access.log");
}

std::vector<NginxLogged> NginxProxy::Logged() const {
  std::vector<NginxLogged> out;
  std::istringstream lines(AccessLog());
  std::string line;
  while (std::getline(lines, line)) {
    NginxLogged entry;
    std::istringstream fields(line);
    std::string requestLine;
    fields >> entry.connection >> entry.onConnection >> entry.status >> std::ws;
    const std::size_t open = line.find('"');
    const std::size_t close = line.find('"', open + 1);
    const std::size_t bodyOpen = line.find('"', close + 1);
    if (!fields || open == std::string::npos || close == std::string::npos || bodyOpen == std::string::npos) {
      continue;
    }
    std::istringstream request(line.substr(open + 1, close - open - 1));
    std::string target;
    request >> entry.method >> target;
    entry.path = target.substr(0, target.find('?'));
    const std::size_t bodyClose = line.rfind('"');
    entry.body = line.substr(bodyOpen + 1, bodyClose - bodyOpen - 1);
    entry.resumed = line.find('r', bodyClose) != std::string::npos;
    entry.body = entry.body == "-" ? std::string() : entry.body;
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace jiema::test
