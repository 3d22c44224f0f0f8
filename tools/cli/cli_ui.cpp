/*
 * Stands in for the windows: output calls become terminal lines, control texts live in a map, and
 * closed windows, messages and the end of the program are recorded for later queries. One mutex
 * guards all of that state. It is not recursive, so a method that holds it must not call another
 * that locks.
 */
#include "cli_ui.h"

#include <algorithm>

#include "app/local_text.h"
#include "output.h"

namespace jiema::cli {

// The lock covers only the recording, so slow terminal output does not hold up other threads. The
// title is printed but not stored.
void CliUi::ShowMessage(std::string_view text, std::string_view title) {
  {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(text);
  }
  WriteErr(ForTerminal(std::string(title) + std::string(text)) + "\n");
}

void CliUi::ShowMessage(const std::string& text) {
  ShowMessage(text, DefaultMessageTitle());
}

// The flag is copied under the lock and used after it, so printing happens unlocked.
void CliUi::OpenUrl(std::string_view url) {
  bool result = false;
  {
    std::lock_guard lock(mutex_);
    result = urlsAreResults_;
  }
  if (result) {
    PrintLine(ForTerminal(url));
  } else {
    WriteErr("open in a browser: " + ForTerminal(url) + "\n");
  }
}

// Returns at once, so the caller goes on as if the window had already been shut.
void CliUi::ShowModal(WindowId) {}

void CliUi::CloseWindow(WindowId window) {
  std::lock_guard lock(mutex_);
  closed_.push_back(window);
}

// Only notes the request and drops the exit code; the process runs on until a command acts on
// ProgramEnded.
void CliUi::EndProgram(int) {
  std::lock_guard lock(mutex_);
  ended_ = true;
}

// A control that was never set reads as empty text, like an empty box.
std::string CliUi::ControlText(WindowId window, std::string_view control) {
  std::lock_guard lock(mutex_);
  const auto found = controls_.find(std::pair(window, std::string(control)));
  return found == controls_.end() ? std::string() : found->second;
}

void CliUi::SetControlText(WindowId window, std::string_view control, std::string_view text) {
  std::lock_guard lock(mutex_);
  controls_[std::pair(window, std::string(control))] = std::string(text);
}

void CliUi::SetStatusText(WindowId, std::string_view, int, std::string_view) {
  // The status bars' texts are read from the session and the panel models instead.
}

void CliUi::SetClipboard(const std::string&) {
  // No clipboard on a terminal; no command copies.
}

// Takes no lock itself, because SetControlText does and a second lock on the same thread would
// deadlock.
void CliUi::Type(WindowId window, std::string_view control, std::string_view utf8) {
  SetControlText(window, control, Local(utf8));
}

bool CliUi::WasClosed(WindowId window) const {
  std::lock_guard lock(mutex_);
  return std::find(closed_.begin(), closed_.end(), window) != closed_.end();
}

bool CliUi::ProgramEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

// Returns a copy, so the caller can walk it while other threads add messages.
std::vector<std::string> CliUi::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void CliUi::SetUrlsAreResults(bool results) {
  std::lock_guard lock(mutex_);
  urlsAreResults_ = results;
}

}  // namespace jiema::cli
