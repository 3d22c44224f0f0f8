/*
 * Stands in for the UI port in tests by turning calls from the logic into entries that a test
 * reads back afterwards. Messages, opened links, windows, program end and status texts go into one
 * ordered event list, while control texts and enabled states only change their containers. A test
 * prepares input through the control map, may install a hook that acts while a window is modal,
 * then runs the logic and inspects what was left. The containers have no lock, so calls must not
 * overlap between threads.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/ui_port.h"

namespace jiema::testing {

// A UI port that remembers what the logic did. Events are recorded in order as short texts:
// "message:<title>:<text>", "open:<url>", "modal:<window>", "close:<window>", "end:<code>",
// "status:<bar>:<part>:<text>" (texts as the core hands them over, code page 936).
class FakeUi : public UiPort {
 public:
  void ShowMessage(std::string_view text, std::string_view title) override {
    events.push_back("message:" + std::string(title) + ":" + std::string(text));
    messages.emplace_back(text);
  }
  void OpenUrl(std::string_view url) override { events.push_back("open:" + std::string(url)); }
  void ShowModal(WindowId window) override {
    events.push_back("modal:" + Name(window));
    // The event is already recorded here, so whatever the hook triggers is listed after its
    // "modal:" entry. An empty std::function would throw when called, hence the test; without a
    // hook the modal window returns at once.
    if (onModal) {
      onModal(window);
    }
  }
  void CloseWindow(WindowId window) override {
    events.push_back("close:" + Name(window));
    closed.push_back(window);
  }
  void EndProgram(int exitCode) override {
    events.push_back("end:" + std::to_string(exitCode));
    // Unlike a real program end this returns, so the calling code runs on and a later call
    // replaces the code.
    endedWith = exitCode;
  }
  std::string ControlText(WindowId window, std::string_view control) override {
    // operator[] inserts an empty text for an unknown control, so one that was never set reads as
    // "".
    return controls[{window, std::string(control)}];
  }
  void SetControlText(WindowId window, std::string_view control, std::string_view text) override {
    controls[{window, std::string(control)}] = std::string(text);
  }
  void SetControlEnabled(WindowId window, std::string_view control, bool enabled) override {
    if (enabled) {
      disabled.erase({window, std::string(control)});
    } else {
      disabled.insert({window, std::string(control)});
    }
  }
  bool Enabled(WindowId window, std::string_view control) const {
    // Only disabled controls are stored, so a control nobody has touched counts as enabled.
    return !disabled.contains({window, std::string(control)});
  }
  void SetStatusText(WindowId window, std::string_view bar, int part, std::string_view text) override {
    events.push_back("status:" + std::string(bar) + ":" + std::to_string(part) + ":" + std::string(text));
    status[{window, std::string(bar), part}] = std::string(text);
  }

  std::string& Control(WindowId window, std::string_view control) {
    // The reference stays valid while other controls are added, since std::map does not move its
    // entries.
    return controls[{window, std::string(control)}];
  }
  std::string Status(std::string_view bar, int part) {
    // Reads the main window only; status texts set for another window are kept under a different
    // key.
    return status[{WindowId::kMain, std::string(bar), part}];
  }

  static std::string Name(WindowId window) {
    switch (window) {
      case WindowId::kMain:
        return "main";
      case WindowId::kLogin:
        return "login";
      case WindowId::kRegister:
        return "register";
    }
    return "?";
  }

  std::vector<std::string> events;
  std::vector<std::string> messages;
  std::vector<WindowId> closed;
  // Empty until EndProgram is called, which tells "not ended" apart from exit code 0.
  std::optional<int> endedWith;
  std::function<void(WindowId)> onModal;
  std::map<std::pair<WindowId, std::string>, std::string> controls;
  std::map<std::tuple<WindowId, std::string, int>, std::string> status;
  std::set<std::pair<WindowId, std::string>> disabled;
};

}  // namespace jiema::testing
