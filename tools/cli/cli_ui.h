#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/ui_port.h"
#include "rental/rental_ports.h"

namespace jiema::cli {

// The user interface of the core's logic in a terminal. Message boxes become lines on standard error
// (title, then text), opening a web address prints the address, the windows' controls are plain
// texts that the commands fill before they "click", and what the logic does to windows is recorded
// for the commands to read afterwards. Safe to use from the rental workers' threads.
class CliUi : public UiPort, public RentalUi {
 public:
  // UiPort
  void ShowMessage(std::string_view text, std::string_view title) override;
  void OpenUrl(std::string_view url) override;
  void ShowModal(WindowId window) override;
  void CloseWindow(WindowId window) override;
  void EndProgram(int exitCode) override;
  std::string ControlText(WindowId window, std::string_view control) override;
  void SetControlText(WindowId window, std::string_view control, std::string_view text) override;
  void SetStatusText(WindowId window, std::string_view statusBar, int part, std::string_view text) override;
  // A terminal has nothing to grey out: each command runs its one action to the end.
  void SetControlEnabled(WindowId, std::string_view, bool) override {}

  // RentalUi
  void ShowMessage(const std::string& text) override;
  void SetClipboard(const std::string& text) override;
  // The command line answered the question before the click: "rent" refuses a count above 50 without
  // --yes.
  bool Confirm(const std::string&) override { return true; }

  // Typing into a box before a click: `utf8` is converted to the core's code page.
  void Type(WindowId window, std::string_view control, std::string_view utf8);

  // What happened so far (texts in the core's code page).
  bool WasClosed(WindowId window) const;
  bool ProgramEnded() const;
  std::vector<std::string> Messages() const;
  // Web addresses go to standard output when set (the address is the command's result), else to
  // standard error.
  void SetUrlsAreResults(bool results);

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<WindowId, std::string>, std::string, std::less<>> controls_;
  std::vector<WindowId> closed_;
  std::vector<std::string> messages_;
  bool ended_ = false;
  bool urlsAreResults_ = false;
};

}  // namespace jiema::cli
