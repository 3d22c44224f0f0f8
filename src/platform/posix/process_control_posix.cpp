#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/process_control.h"

namespace jiema {

bool RestrictProcessToFirstProcessor() {
  // "The first processor" is the first one this process may use at all: inside a cpuset that
  // excludes CPU 0, pinning to CPU 0 would simply fail.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return false;
  }
  int first = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      first = cpu;
      break;
    }
  }
  if (first < 0) {
    return false;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  // Linux sets the affinity per thread; threads made later inherit it from their creator. The threads
  // that exist already are pinned one by one, so the whole process shares one processor.
  bool all = sched_setaffinity(0, sizeof one, &one) == 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const pid_t tid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    if (tid > 0 && sched_setaffinity(tid, sizeof one, &one) != 0 && errno != ESRCH) {
      all = false;
    }
  }
  return all && !error;
}

InstanceClaim ClaimInstanceName(std::string_view name) {
  // An abstract unix socket: the kernel removes the name when the last descriptor closes, that is
  // when the process ends however it ends, and bind() claims and tests in one step. The abstract
  // namespace is shared by all users of the machine, so the user id is part of the name.
  const std::string abstract = "jiema-instance-" + std::to_string(getuid()) + "-" + std::string(name);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (abstract.size() + 1 > sizeof address.sun_path) {
    return InstanceClaim::kUnavailable;
  }
  std::memcpy(address.sun_path + 1, abstract.data(), abstract.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return InstanceClaim::kUnavailable;
  }
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    return InstanceClaim::kFirst;  // the descriptor stays open for the rest of the process's life
  }
  const int error = errno;
  close(fd);
  return error == EADDRINUSE ? InstanceClaim::kAlreadyRunning : InstanceClaim::kUnavailable;
}

}  // namespace jiema
