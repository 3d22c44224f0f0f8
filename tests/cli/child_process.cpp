/*
 * Runs a program as a child process and collects what it prints. Start connects it through three
 * pipes, StartInTerminal through a pseudo-terminal; both build a Launch before the fork, which
 * Exec uses in the child. Pump alone reads the outputs, into out_ and err_, and the reading and
 * waiting methods call it until they find what they need or their time is up. Wait reaps the child
 * and resets pid_, after which Signal and the destructor leave processes alone.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace jiema::testing {

ChildProcess::~ChildProcess() {
  // The test matters: pid_ is -1 after Wait or a failed fork, and kill with -1 would signal every
  // process the user may reach.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (const int fd : {outFd_, errFd_, terminalFd_}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& environment, const std::string& input) {
  int in[2];
  int out[2];
  int err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
    return false;
  }
  // Built before the fork, because it allocates memory, which the child of a threaded process must
  // not do.
  Launch launch(program, args, environment, unset_, folder_);
  pid_ = ::fork();
  if (pid_ < 0) {
    return false;
  }
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Copies left open would survive exec; holding the write end of its own input, the program
    // would never see that input end.
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      ::close(fd);
    }
    Exec(launch);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Small inputs fit the pipe's buffer, so this write does not wait for the child.
  if (!input.empty() && ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ::close(in[1]);
    return false;
  }
  ::close(in[1]);
  outFd_ = out[0];
  errFd_ = err[0];
  return true;
}

ChildProcess::Launch::Launch(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& environment,
                             const std::vector<std::string>& unset, std::string workingFolder)
    : path(program), folder(std::move(workingFolder)) {
  texts.push_back(program);
  texts.insert(texts.end(), args.begin(), args.end());
  const std::size_t argCount = texts.size();
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
    merged[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
  }
  for (const auto& [name, value] : environment) {
    merged[name] = value;
  }
  // Comes last, so a name that is both given and unset is absent.
  for (const std::string& name : unset) {
    merged.erase(name);
  }
  for (const auto& [name, value] : merged) {
    texts.push_back(name + "=" + value);
  }
  // Pointers are taken only now that texts is complete, since a later push_back could move the
  // strings. With a program and two arguments, entries 0 to 2 go to argv and the rest to envp.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    (i < argCount ? argv : envp).push_back(texts[i].data());
  }
  argv.push_back(nullptr);
  envp.push_back(nullptr);
}

// In the child between fork and exec: only async-signal-safe calls.
void ChildProcess::Exec(Launch& launch) {
  // The test runner may block signals; the program must start with the default handling.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!launch.folder.empty() && ::chdir(launch.folder.c_str()) != 0) {
    ::_exit(126);
  }
  ::execve(launch.path.c_str(), launch.argv.data(), launch.envp.data());
  ::_exit(127);
}

bool ChildProcess::StartInTerminal(const std::string& program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& environment, int columns) {
  struct winsize size {};
  size.ws_row = 40;
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  Launch launch(program, args, environment, unset_, folder_);
  pid_ = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid_ < 0) {
    return false;
  }
  if (pid_ == 0) {
    Exec(launch);
  }
  terminalFd_ = master;
  // Pump closes its descriptor when the output ends, so it gets a copy, and Type keeps the master.
  // The child's error output arrives here too, as both go to the terminal.
  outFd_ = ::dup(master);
  return outFd_ >= 0;
}

bool ChildProcess::Type(const std::string& text) {
  return terminalFd_ >= 0 &&
         ::write(terminalFd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool ChildProcess::ReadUntil(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Searches everything received so far, so text that came before the call matches at once; the
  // position of ReadLine does not move.
  while (out_.find(text) == std::string::npos) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || outFd_ < 0) {
      return false;
    }
    Pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
  return true;
}

// Returns false only when both outputs are closed; a time-out also gives true, so callers must
// watch their own deadline.
bool ChildProcess::Pump(std::chrono::milliseconds limit) {
  // poll ignores a negative descriptor, so a closed output can stay in the array.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) {
    return false;
  }
  if (::poll(fds, 2, static_cast<int>(limit.count())) <= 0) {
    return true;
  }
  char buffer[4096];
  int* fdOf[2] = {&outFd_, &errFd_};
  std::string* textOf[2] = {&out_, &err_};
  for (int i = 0; i < 2; ++i) {
    // A hang-up must lead to a read as well, since only a read that returns nothing closes the
    // descriptor.
    if (*fdOf[i] < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      continue;
    }
    const ssize_t got = ::read(*fdOf[i], buffer, sizeof buffer);
    if (got <= 0) {
      ::close(*fdOf[i]);
      *fdOf[i] = -1;
    } else {
      textOf[i]->append(buffer, static_cast<std::size_t>(got));
    }
  }
  return true;
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto end = out_.find('\n', consumed_);
    if (end != std::string::npos) {
      line = out_.substr(consumed_, end - consumed_);
      // out_ keeps all its text and only the position advances: for "a\nb\n" it goes to 2, then to
      // 4.
      consumed_ = end + 1;
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || outFd_ < 0) {
      return false;
    }
    Pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
}

bool ChildProcess::OutputEnded() {
  // Never blocks, and the 64 rounds bound the work for a child that keeps printing: at most 64 *
  // 4096 bytes per output and call.
  for (int round = 0; round < 64 && (outFd_ >= 0 || errFd_ >= 0); ++round) {
    Pump(std::chrono::milliseconds(0));
  }
  return outFd_ < 0 && errFd_ < 0;
}

void ChildProcess::Signal(int signalNumber) {
  if (pid_ > 0) {
    ::kill(pid_, signalNumber);
  }
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The outputs are drained first, because a child blocked on a full pipe would never exit. Both
  // loops share one deadline.
  while ((outFd_ >= 0 || errFd_ >= 0) && std::chrono::steady_clock::now() < deadline) {
    Pump(std::chrono::milliseconds(100));
  }
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    // The outputs are closed, so the end is near; the wait for it offers no event to block on.
    ::poll(nullptr, 0, 10);
  }
  pid_ = -1;
  // Death by a signal gives -1, like the time-out above; 126 and 127 can come from Exec, when the
  // folder or the program could not be used.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace jiema::testing
