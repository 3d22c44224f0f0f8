#include "ui_driver.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace jiema::ui::testing {

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop != nullptr && loop->Pending()) {
      loop->Dispatch();
    }
    wxTheApp->ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void InNextModal(std::function<void()> step) {
  wxTheApp->CallAfter([step = std::move(step)] { step(); });
}

namespace {

std::function<void(const std::string&)>& MissingControlHandler() {
  static std::function<void(const std::string&)> handler = [](const std::string& what) {
    std::fprintf(stderr, "ui driver: %s\n", what.c_str());
  };
  return handler;
}

bool Present(const wxWindow* control, const char* action) {
  if (control == nullptr) {
    MissingControlHandler()(std::string("no control to ") + action);
  }
  return control != nullptr;
}

}  // namespace

void OnMissingControl(std::function<void(const std::string&)> handler) {
  MissingControlHandler() = std::move(handler);
}

void Click(wxWindow* button) {
  if (!Present(button, "click")) {
    return;
  }
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

bool ClickAndWait(wxWindow* button, std::chrono::milliseconds limit) {
  Click(button);
  return button != nullptr && PumpUntil([button] { return button->IsEnabled(); }, limit);
}

std::chrono::milliseconds LongestPauseDuring(const std::function<void()>& action) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  Clock::duration longest{};
  const auto tick = [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, now - last);
    last = now;
  };
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&tick](wxTimerEvent&) { tick(); });
  timer.Start(5);
  action();
  tick();
  timer.Stop();
  return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

void ReportPause(const std::string& action, std::chrono::milliseconds pause) {
  std::printf("[ window thread ] longest pause during %s: %lld ms\n", action.c_str(),
              static_cast<long long>(pause.count()));
  std::fflush(stdout);
}

void Type(wxWindow* box, const std::string& utf8) {
  auto* text = dynamic_cast<wxTextCtrl*>(box);
  if (!Present(text, "type into")) {
    return;
  }
  text->SetValue(Utf8(utf8));
}

wxWindow* TopWindow(const char* name) {
  for (wxWindow* window : wxTopLevelWindows) {
    if (window->GetName() == Utf8(name) && !window->IsBeingDeleted()) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace jiema::ui::testing
