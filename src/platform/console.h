#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace jiema {

// The console of a command-line front end. Texts are UTF-8 on both sides of this interface.

enum class StdStream { kIn, kOut, kErr };

// True when the stream is an interactive terminal (a console window on Windows).
bool IsTerminal(StdStream stream);

// Width of the terminal behind standard output in character cells; 0 when it is not a terminal or
// the width is unknown.
int TerminalColumns();
// Its height in lines; 0 likewise.
int TerminalRows();

// Makes standard output and standard error take UTF-8 bytes and, on a terminal, understand the cursor
// controls of VT100 ("ESC [ n A", "ESC [ J"). Returns false when the terminal cannot move the cursor
// (the caller then prints line by line instead of redrawing).
bool PrepareConsoleOutput();

// The program's arguments (without the program name) as UTF-8 texts. Windows takes them from the wide
// command line, so that characters outside the ANSI code page survive; elsewhere `argv` is used as it
// stands.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Reads one line from standard input. From a terminal: `prompt` is shown on standard error first and
// the typed text is not echoed (the line break after it is). From a pipe the line is read as it comes,
// without a prompt. The line ends at LF (a CR before it is dropped). False at end of input or on a
// read error.
bool ReadSecretLine(std::string_view prompt, std::string& line);

// The same with echo.
bool ReadPlainLine(std::string_view prompt, std::string& line);

// The first line of the open file descriptor `fd` (a pipe a script set up), read as ReadStdioLine
// reads it; `fd` itself stays open. False when it cannot be read.
bool ReadDescriptorLine(int fd, std::string& line);

// From now on, calls `on_interrupt` on a thread of its own (never inside a signal handler) each time
// the user presses Ctrl-C or the process is asked to terminate (SIGINT, SIGTERM, SIGHUP; on Windows the
// console's Ctrl-C, Ctrl-Break and close events). Install it once, before the program starts threads
// of its own. False when it could not be installed (the default handling then stays).
bool WatchInterrupts(std::function<void()> onInterrupt);

}  // namespace jiema
