#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <io.h>

#include <cstdio>
#include <cwchar>
#include <utility>

#include "platform/console.h"
#include "platform/stdio_line.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004  // Windows 10's console; older ones refuse it
#endif

namespace jiema {
namespace {

HANDLE Handle(StdStream stream) {
  switch (stream) {
    case StdStream::kIn:
      return GetStdHandle(STD_INPUT_HANDLE);
    case StdStream::kOut:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case StdStream::kErr:
      break;
  }
  return GetStdHandle(STD_ERROR_HANDLE);
}

std::string ToUtf8(const wchar_t* text, int length) {
  if (length <= 0) {
    return {};
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  }
  return out;
}

void Prompt(std::string_view prompt) {
  if (!prompt.empty()) {
    std::fwrite(prompt.data(), 1, prompt.size(), stderr);
    std::fflush(stderr);
  }
}

// A line typed into the console, read as UTF-16 so that any character survives.
bool ReadConsoleLine(HANDLE input, std::string& line) {
  std::wstring typed;
  wchar_t buffer[256];
  for (;;) {
    DWORD got = 0;
    if (!ReadConsoleW(input, buffer, 256, &got, nullptr)) {
      return false;
    }
    if (got == 0) {
      return !typed.empty();
    }
    typed.append(buffer, got);
    const auto end = typed.find_first_of(L"\r\n");
    if (end != std::wstring::npos) {
      typed.resize(end);
      break;
    }
  }
  line = ToUtf8(typed.data(), static_cast<int>(typed.size()));
  return true;
}

std::function<void()>* gInterruptHandler = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (gInterruptHandler == nullptr) {
    return FALSE;
  }
  (*gInterruptHandler)();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Returning ends the process at once; waiting here gives the main thread the few seconds the
    // system allows to release the numbers (its exit ends this wait).
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

bool IsTerminal(StdStream stream) {
  DWORD mode = 0;
  return GetConsoleMode(Handle(stream), &mode) != 0;
}

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(Handle(StdStream::kOut), &info)) {
    return 0;
  }
  return info.srWindow.Right - info.srWindow.Left + 1;
}

int TerminalRows() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(Handle(StdStream::kOut), &info)) {
    return 0;
  }
  return info.srWindow.Bottom - info.srWindow.Top + 1;
}

bool PrepareConsoleOutput() {
  SetConsoleOutputCP(CP_UTF8);
  HANDLE out = Handle(StdStream::kOut);
  DWORD mode = 0;
  if (!GetConsoleMode(out, &mode)) {
    return false;
  }
  return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  std::vector<std::string> out;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) {
      out.emplace_back(argv[i]);
    }
    return out;
  }
  for (int i = 1; i < count; ++i) {
    out.push_back(ToUtf8(wide[i], static_cast<int>(wcslen(wide[i]))));
  }
  LocalFree(wide);
  return out;
}

bool ReadSecretLine(std::string_view prompt, std::string& line) {
  HANDLE input = Handle(StdStream::kIn);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) {
    return platform::ReadStdioLine(stdin, line);
  }
  Prompt(prompt);
  SetConsoleMode(
      input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  const bool read = ReadConsoleLine(input, line);
  SetConsoleMode(input, mode);
  std::fputs("\n", stderr);
  return read;
}

bool ReadDescriptorLine(int fd, std::string& line) {
  const int copy = fd >= 0 ? _dup(fd) : -1;
  std::FILE* stream = copy >= 0 ? _fdopen(copy, "rb") : nullptr;
  if (stream == nullptr) {
    if (copy >= 0) {
      _close(copy);
    }
    return false;
  }
  const bool read = platform::ReadStdioLine(stream, line);
  std::fclose(stream);
  return read;
}

bool ReadPlainLine(std::string_view prompt, std::string& line) {
  HANDLE input = Handle(StdStream::kIn);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) {
    return platform::ReadStdioLine(stdin, line);
  }
  Prompt(prompt);
  return ReadConsoleLine(input, line);
}

bool WatchInterrupts(std::function<void()> on_interrupt) {
  // Kept for the life of the process: the system may call the handler until the very end.
  gInterruptHandler = new std::function<void()>(std::move(on_interrupt));
  return SetConsoleCtrlHandler(&OnConsoleControl, TRUE) != 0;
}

}  // namespace jiema
