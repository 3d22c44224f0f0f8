/*
 * Terminal queries, line input and interrupt watching on top of POSIX calls. The queries first
 * check with isatty that the stream is a terminal, and the line readers show a prompt only when
 * standard input is one. Reading a secret keeps the terminal settings in file-level variables
 * shared with a signal handler, so their order of assignment matters. Interrupt watching uses no
 * handler: it blocks the signals and takes them on a detached thread, which is why it must precede
 * other threads.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/stdio_line.h"

namespace jiema {
namespace {

int Descriptor(StdStream stream) {
  switch (stream) {
    case StdStream::kIn:
      return STDIN_FILENO;
    case StdStream::kOut:
      return STDOUT_FILENO;
    case StdStream::kErr:
      break;
  }
  return STDERR_FILENO;
}

// The terminal settings while echo is off, so that a signal that ends the program meanwhile does not
// leave the user's terminal silent.
struct termios gSavedTerminal;
volatile sig_atomic_t gEchoOff = 0;

// The signal stays blocked while its handler runs, so the raised one is delivered on return, now
// with the default action: the process ends by that signal and its parent sees so.
void RestoreEchoAndDie(int signalNumber) {
  if (gEchoOff != 0) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedTerminal);
  }
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void Prompt(std::string_view prompt) {
  if (!prompt.empty()) {
    std::fwrite(prompt.data(), 1, prompt.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

bool IsTerminal(StdStream stream) {
  return ::isatty(Descriptor(stream)) == 1;
}

int TerminalColumns() {
  // Zeroed first; a terminal that does not know its size also reports 0 columns, which matches the
  // result for unknown.
  struct winsize size {};
  if (!IsTerminal(StdStream::kOut) || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    return 0;
  }
  return size.ws_col;
}

int TerminalRows() {
  struct winsize size {};
  if (!IsTerminal(StdStream::kOut) || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    return 0;
  }
  return size.ws_row;
}

bool PrepareConsoleOutput() {
  const char* term = std::getenv("TERM");
  const bool dumb = term == nullptr || std::string_view(term) == "dumb";
  return IsTerminal(StdStream::kOut) && !dumb;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) {
    out.emplace_back(argv[i]);
  }
  return out;
}

bool ReadSecretLine(std::string_view prompt, std::string& line) {
  if (!IsTerminal(StdStream::kIn) || tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0) {
    return platform::ReadStdioLine(stdin, line);
  }
  struct sigaction restore {};
  restore.sa_handler = &RestoreEchoAndDie;
  sigemptyset(&restore.sa_mask);
  struct sigaction previous[3];
  const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; i < 3; ++i) {
    sigaction(signals[i], &restore, &previous[i]);
  }
  struct termios silent = gSavedTerminal;
  silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
  silent.c_lflag |= ECHONL;
  // Set before echo goes off and cleared only after it is back, so a signal at any point between
  // finds the saved settings to restore.
  gEchoOff = 1;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  // Only now that echo is off: whoever waits for the prompt may type at once.
  Prompt(prompt);
  const bool read = platform::ReadStdioLine(stdin, line);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedTerminal);
  gEchoOff = 0;
  for (int i = 0; i < 3; ++i) {
    sigaction(signals[i], &previous[i], nullptr);
  }
  return read;
}

bool ReadDescriptorLine(int fd, std::string& line) {
  // Closing a stream closes its descriptor, so the stream gets a duplicate and the caller's `fd`
  // survives.
  const int copy = fd >= 0 ? dup(fd) : -1;
  std::FILE* stream = copy >= 0 ? fdopen(copy, "rb") : nullptr;
  if (stream == nullptr) {
    // When fdopen fails, nothing owns the duplicate yet, so it is closed here.
    if (copy >= 0) {
      close(copy);
    }
    return false;
  }
  const bool read = platform::ReadStdioLine(stream, line);
  std::fclose(stream);
  return read;
}

bool ReadPlainLine(std::string_view prompt, std::string& line) {
  if (IsTerminal(StdStream::kIn)) {
    Prompt(prompt);
  }
  return platform::ReadStdioLine(stdin, line);
}

bool WatchInterrupts(std::function<void()> onInterrupt) {
  // The signals are blocked in this thread and, by inheritance, in every thread started later; one
  // thread takes them with sigwait and runs the handler as ordinary code.
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGINT);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &watched, nullptr) != 0) {
    return false;
  }
  try {
    std::thread([watched, handler = std::move(onInterrupt)] {
      for (;;) {
        int received = 0;
        if (sigwait(&watched, &received) == 0) {
          // Runs are never concurrent: a signal arriving meanwhile stays pending until the next
          // sigwait, and repeats of the same one merge.
          handler();
        }
      }
    }).detach();
  } catch (...) {
    // Without a thread to take them, blocked signals would stay pending and Ctrl-C would do
    // nothing.
    pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
    return false;
  }
  return true;
}

}  // namespace jiema
