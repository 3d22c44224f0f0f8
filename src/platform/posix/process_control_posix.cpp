#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/posix/private_files.h"
#include "platform/process_control.h"
#include "platform/profile_file.h"

namespace jiema {
namespace {

// Where the instance lock lives: $XDG_RUNTIME_DIR when it is a folder of this user that nobody else
// may enter (as the system makes it), else the program's configuration folder. Empty when neither
// can be had.
std::filesystem::path RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    struct stat info {};
    if (lstat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 0077) == 0) {
      return runtime;
    }
  }
  const std::filesystem::path config = ProgramConfigFolder();
  return !config.empty() && EnsurePrivateFolder(config) ? config : std::filesystem::path();
}

}  // namespace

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

bool KeepSecretsOutOfDumps() {
#if defined(__linux__)
  // Also makes /proc/<pid>/mem, environ and ptrace reserved to the administrator.
  return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
  const rlimit none{0, 0};
  return setrlimit(RLIMIT_CORE, &none) == 0;
#endif
}

InstanceClaim ClaimInstanceName(std::string_view name) {
  // A lock file that only this user can reach: the kernel drops an flock() when the last descriptor
  // of the open file closes, that is when the process ends however it ends, and taking the lock
  // claims and tests in one step. (A name in a namespace that all users share, such as an abstract
  // socket, could be taken first by anyone and keep the program from starting.)
  const std::filesystem::path folder = RuntimeFolder();
  if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos) {
    return InstanceClaim::kUnavailable;
  }
  const auto file = folder / ("jiema-instance-" + std::string(name) + ".lock");
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return InstanceClaim::kUnavailable;
  }
  if (!IsPrivateFile(fd)) {
    close(fd);  // not ours, or open to others: it marks nothing we can trust
    return InstanceClaim::kUnavailable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    return InstanceClaim::kFirst;  // the descriptor stays open for the rest of the process's life
  }
  const int error = errno;
  close(fd);
  return error == EWOULDBLOCK ? InstanceClaim::kAlreadyRunning : InstanceClaim::kUnavailable;
}

}  // namespace jiema
