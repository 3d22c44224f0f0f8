#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <wx/window.h>

#include "ui/ui_text.h"

// Driving the real windows from code running on the window thread (the window tests and the demo's
// guided tour). Clicking or typing into a missing control reports it and does nothing.
namespace jiema::ui::testing {

// Starts the toolkit on this (the window) thread and runs `body` with one event loop active; the exit
// code is body's, or 2 when there is no display.
int RunWithWindows(int argc, char** argv, const std::function<int()>& body);

// Processes the window thread's events until `condition` holds; false after `limit`.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

// Runs `step` inside the next modal loop (the login or registration dialog that is about to open).
void InNextModal(std::function<void()> step);

// Where a click or typing into a missing control is reported (standard error unless set).
void OnMissingControl(std::function<void(const std::string&)> handler);

// Clicks a button the way the toolkit reports a click.
void Click(wxWindow* button);
// Clicks a button whose action runs in the background and handles events until the button takes
// clicks again (the action has ended); false after `limit`.
bool ClickAndWait(wxWindow* button, std::chrono::milliseconds limit = std::chrono::seconds(20));
// How long the window thread went without handling its events while an action ran: the longest gap
// between two ticks of a 5 ms timer, and the most processor time the window thread used within one
// gap (its own work; on a busy machine the longest gap may be mostly time it was not running).
struct WindowPause {
  std::chrono::milliseconds longest{};
  std::chrono::milliseconds busiest{};
};
// Runs `action` (which handles events until it is done) and measures the pauses meanwhile.
WindowPause LongestPauseDuring(const std::function<void()>& action);
// Prints those figures for `action` on standard output.
void ReportPause(const std::string& action, const WindowPause& pause);

// Types a text into an edit box (the box reports the change as the user's typing would).
void Type(wxWindow* box, const std::string& utf8);

// A top-level window or a control of one, by name.
wxWindow* TopWindow(const char* name);
template <typename T>
T* ControlOf(wxWindow* window, const char* name) {
  return window == nullptr ? nullptr : dynamic_cast<T*>(wxWindow::FindWindowByName(Utf8(name), window));
}

}  // namespace jiema::ui::testing
