#pragma once

#include <sys/types.h>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jiema::testing {

// A program started with pipes on its three standard streams (POSIX), for tests that drive a built
// executable as a user or a script would.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Before Start: the child's environment lacks `name`; it starts in `folder`.
  void Unset(std::string name) { unset_.push_back(std::move(name)); }
  void WorkIn(std::string folder) { folder_ = std::move(folder); }

  // Starts `program` with `args`; `environment` is added to (or replaces in) this process's
  // environment; `input` is written to its standard input, which is then closed.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& environment, const std::string& input);

  // Starts `program` on a new pseudo-terminal of `columns` columns that is its standard input, output
  // and error (all output is read as standard output).
  bool StartInTerminal(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& environment, int columns);
  // Types `text` into the terminal.
  bool Type(const std::string& text);
  // Reads output until it holds `text`; false at its end or when `limit` passed first.
  bool ReadUntil(const std::string& text, std::chrono::milliseconds limit);

  // The next line of standard output (without its line break); false at the end of the output or
  // when `limit` passed first. Standard error is collected meanwhile.
  bool ReadLine(std::string& line, std::chrono::milliseconds limit);

  void Signal(int signalNumber);

  // Reads what is there without waiting; true when both outputs have ended (the program is ending).
  bool OutputEnded();

  // Reads the rest of both outputs and waits for the end; the exit code, or -1 (killed by a signal or
  // still running after `limit`, then killed).
  int Wait(std::chrono::milliseconds limit);

  const std::string& Stdout() const { return out_; }
  const std::string& Stderr() const { return err_; }

 private:
  // Reads what is available within `limit`; false when both outputs have ended.
  bool Pump(std::chrono::milliseconds limit);

  // What exec needs, prepared before the fork: the child of a threaded process may not allocate.
  struct Launch {
    Launch(const std::string& program, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& environment, const std::vector<std::string>& unset,
           std::string workingFolder);
    std::string path;
    std::string folder;
    std::vector<std::string> texts;
    std::vector<char*> argv;
    std::vector<char*> envp;
  };
  [[noreturn]] static void Exec(Launch& launch);

  std::vector<std::string> unset_;
  std::string folder_;
  pid_t pid_ = -1;
  int terminalFd_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  std::size_t consumed_ = 0;  // bytes of out_ handed out by ReadLine
};

}  // namespace jiema::testing
