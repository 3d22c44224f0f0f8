#pragma once

#include <string>
#include <string_view>

namespace jiema {

// The windows whose logic lives in the core.
enum class WindowId { kMain, kLogin, kRegister };

// Everything the account logic does to the user, so that the logic runs the same behind the real
// windows and behind a test double. The GUI implements it on the window thread.
//
// Texts (messages, titles, control contents, URLs) are code-page-936 bytes like every text of the
// core; control names are the UTF-8 names of the controls as the windows declare them ("编辑框1",
// "状态条4").
class UiPort {
 public:
  virtual ~UiPort() = default;

  // A message box with an OK button, modal to the application; returns when the user closed it.
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;

  // Opens a web address with the default browser. Shows no error when none is available.
  virtual void OpenUrl(std::string_view url) = 0;

  // Shows `window` modally and returns when it is closed.
  virtual void ShowModal(WindowId window) = 0;

  // Closes `window` (a modal one returns from ShowModal).
  virtual void CloseWindow(WindowId window) = 0;

  // Ends the program with `exitCode`. The real port does not return; a test double may, and the
  // logic then stops what it was doing.
  virtual void EndProgram(int exitCode) = 0;

  virtual std::string ControlText(WindowId window, std::string_view control) = 0;
  virtual void SetControlText(WindowId window, std::string_view control, std::string_view text) = 0;

  // Greys a control out (false) while the action it started is under way, and back (true).
  virtual void SetControlEnabled(WindowId window, std::string_view control, bool enabled) = 0;

  // Sets part `part` (0-based) of a status bar.
  virtual void SetStatusText(WindowId window, std::string_view statusBar, int part,
                             std::string_view text) = 0;
};

}  // namespace jiema
