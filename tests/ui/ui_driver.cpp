/*
 * Drives real wxWidgets windows from a test: it starts the toolkit, handles events by hand, sends
 * clicks and text to controls and measures how long the window thread stays away from its events.
 * RunWithWindows() must enclose the rest, since pumping and queued steps go through the
 * application object and the active loop it sets up. Waiting is done by PumpUntil(), so the
 * program keeps working while a test waits. A modal window blocks whoever opens it, so a step for
 * it is queued with InNextModal() before the opening call. Everything here belongs on the window
 * thread.
 */
#include "ui_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <time.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace jiema::ui::testing {
namespace {

// Skips the base class's OnInit(), which would parse the command line and could reject arguments
// meant for the test framework.
class DriverApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

// Brings the toolkit up, runs the body and takes the toolkit down again, returning the body's
// result. A return of 2 means that the toolkit could not start and the body never ran.
int RunWithWindows(int argc, char** argv, const std::function<int()>& body) {
  wxApp::SetInstance(new DriverApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    return 2;  // no display
  }
  int result = 0;
  {
    // This loop is never run; it is only made active so that PumpUntil() finds one to dispatch
    // from. The block ends its life before the toolkit is cleaned up below.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    result = body();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

// Tests the condition before the clock, so one that already holds returns true without handling a
// single event, even with a limit of 0. The limit is looked at only between rounds: a handler that
// blocks can overrun it.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    // Asked for anew in each round, because a modal window puts its own loop in place of the outer
    // one while it is open.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop != nullptr && loop->Pending()) {
      loop->Dispatch();
    }
    // Runs what was queued with CallAfter(), the steps of InNextModal() among them.
    wxTheApp->ProcessPendingEvents();
    // As the program's own loop does when it runs dry: windows closed with Destroy() go here, and a
    // test that still used one would fail as the program would.
    wxTheApp->ProcessIdle();
    // Keeps the wait from using a whole processor and leaves time to the threads whose results are
    // awaited.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Only queues the step; whichever loop handles events next runs it. The call that opens the window
// must therefore follow without a PumpUntil() in between, or the step would run before the window
// exists.
void InNextModal(std::function<void()> step) {
  wxTheApp->CallAfter([step = std::move(step)] { step(); });
}

namespace {

// Holds the one handler for missing controls, created at first use. It is returned by reference so
// that OnMissingControl() can replace it; until then misses are printed to stderr.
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

// The handler stays in place until the next call. It must not be empty, since Present() calls it
// unchecked and an empty std::function throws.
void OnMissingControl(std::function<void(const std::string&)> handler) {
  MissingControlHandler() = std::move(handler);
}

// Hands the event straight to the button's handler and returns when that is done; for a button
// that opens a modal window this is after the window has closed. Whether the button is enabled or
// visible is not looked at.
void Click(wxWindow* button) {
  if (!Present(button, "click")) {
    return;
  }
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// Relies on the handler disabling the button while its work runs. If the button is still enabled
// after the click, the wait ends at once with true. A null button gives false, and the button must
// outlive the wait.
bool ClickAndWait(wxWindow* button, std::chrono::milliseconds limit) {
  Click(button);
  return button != nullptr && PumpUntil([button] { return button->IsEnabled(); }, limit);
}

namespace {

// The processor time the calling thread has used.
long long ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Whole milliseconds: 1 s and 250,000,000 ns give 1250. Time spent asleep or waiting does not
  // count.
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// With JIEMA_PAUSE_TRACE=<ms> in the environment, every pause of the window thread longer than that
// (or with that much work of the window thread) is printed with the events handled meanwhile (when each
// began, its type and the window it went to): where the window thread spends its time.
class PauseTrace : public wxEventFilter {
 public:
  using Clock = std::chrono::steady_clock;

  PauseTrace() {
    const char* limit = std::getenv("JIEMA_PAUSE_TRACE");
    // An unset variable or one that is not a number gives 0, which switches the trace off; the
    // filter is then not registered at all.
    limitMs_ = limit == nullptr ? 0 : std::atoi(limit);
    if (limitMs_ > 0) {
      wxEvtHandler::AddFilter(this);
    }
  }
  ~PauseTrace() override {
    if (limitMs_ > 0) {
      // The toolkit keeps a bare pointer to the filter, so it has to be taken out before the
      // object goes, under the same condition as it was added.
      wxEvtHandler::RemoveFilter(this);
    }
  }
  // A copy would not be registered itself, yet its destructor would try to remove it.
  PauseTrace(const PauseTrace&) = delete;
  PauseTrace& operator=(const PauseTrace&) = delete;

  int FilterEvent(wxEvent& event) override {
    // Bounds the memory used between two ticks; events beyond 4096 are dropped until the next tick
    // clears the list. The window's name is copied because the window may be gone by the time it
    // is printed.
    if (seen_.size() < 4096) {
      const auto* window = dynamic_cast<const wxWindow*>(event.GetEventObject());
      seen_.push_back({Clock::now(), event.GetEventType(),
                       window != nullptr ? window->GetName().utf8_string() : std::string()});
    }
    // Lets the event go on to its normal handlers; the trace only watches.
    return Event_Skip;
  }

  // A tick of the measuring timer after a pause from `from`: prints it when long (with the processor
  // time the window thread used meanwhile: little of it means it waited), starts afresh.
  void Tick(Clock::time_point from, Clock::time_point now) {
    const long long cpuNow = ThreadCpuMs();
    if (limitMs_ > 0 &&
        (now - from >= std::chrono::milliseconds(limitMs_) || cpuNow - cpuAtTick_ >= limitMs_)) {
      std::printf("[ pause trace ] %lld ms, window thread busy %lld ms:\n",
                  static_cast<long long>(Ms(now - from)), cpuNow - cpuAtTick_);
      for (const Seen& seen : seen_) {
        if (seen.at >= from) {
          std::printf("  +%lld ms %s %s\n", static_cast<long long>(Ms(seen.at - from)),
                      TypeName(seen.type).c_str(), seen.window.c_str());
        }
      }
    }
    cpuAtTick_ = cpuNow;
    seen_.clear();
  }

 private:
  struct Seen {
    Clock::time_point at;
    wxEventType type;
    std::string window;
  };
  static std::string TypeName(wxEventType type) {
    // Event types are numbers known only at run time, so they are compared one by one instead of
    // in a switch. An unlisted type is printed by its number.
    const std::pair<wxEventType, const char*> names[] = {
        {wxEVT_TIMER, "timer"},
        {wxEVT_PAINT, "paint"},
        {wxEVT_IDLE, "idle"},
        {wxEVT_BUTTON, "button"},
        {wxEVT_SIZE, "size"},
        {wxEVT_ASYNC_METHOD_CALL, "call-after"},
        {wxEVT_ERASE_BACKGROUND, "erase"},
        {wxEVT_UPDATE_UI, "update-ui"},
        {wxEVT_CHOICE, "choice"},
        {wxEVT_TEXT, "text"},
        {wxEVT_SHOW, "show"},
        {wxEVT_MOVE, "move"},
        {wxEVT_ACTIVATE, "activate"},
        {wxEVT_SET_FOCUS, "set-focus"},
        {wxEVT_KILL_FOCUS, "kill-focus"},
        {wxEVT_INIT_DIALOG, "init-dialog"},
        {wxEVT_CLOSE_WINDOW, "close"},
        {wxEVT_DESTROY, "destroy"},
    };
    for (const auto& [known, name] : names) {
      if (known == type) {
        return name;
      }
    }
    return "event " + std::to_string(type);
  }
  static long long Ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  }

  int limitMs_ = 0;
  long long cpuAtTick_ = ThreadCpuMs();
  std::vector<Seen> seen_;
};

}  // namespace

// Counts on a 5 ms timer whose ticks are handled only when the window thread gets back to its
// events: ticks at 0, 5 and 125 ms give a longest pause of 120. The action must handle events
// itself, for instance through PumpUntil(); otherwise no tick comes through and its whole duration
// counts as one pause.
WindowPause LongestPauseDuring(const std::function<void()>& action) {
  using Clock = std::chrono::steady_clock;
  PauseTrace trace;
  Clock::time_point last = Clock::now();
  long long cpuLast = ThreadCpuMs();
  WindowPause pause;
  const auto tick = [&] {
    const Clock::time_point now = Clock::now();
    const long long cpuNow = ThreadCpuMs();
    // The two maxima are kept apart and may come from different intervals: a long pause can be
    // mere waiting, while a shorter one holds the most work.
    pause.longest =
        std::max(pause.longest, std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
    pause.busiest = std::max(pause.busiest, std::chrono::milliseconds(cpuNow - cpuLast));
    trace.Tick(last, now);
    last = now;
    cpuLast = cpuNow;
  };
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&tick](wxTimerEvent&) { tick(); });
  timer.Start(5);
  action();
  // Counts the stretch since the last timer tick, which would otherwise be lost when the action
  // ends in a pause.
  tick();
  timer.Stop();
  return pause;
}

void ReportPause(const std::string& action, const WindowPause& pause) {
  std::printf(
      "[ window thread ] longest pause during %s: %lld ms (at most %lld ms of work between two ticks)\n",
      action.c_str(), static_cast<long long>(pause.longest.count()),
      static_cast<long long>(pause.busiest.count()));
  std::fflush(stdout);
}

void Type(wxWindow* box, const std::string& utf8) {
  // A null pointer and a control of another kind both end up null here and are reported as
  // missing.
  auto* text = dynamic_cast<wxTextCtrl*>(box);
  if (!Present(text, "type into")) {
    return;
  }
  // Replaces the whole content and, unlike ChangeValue(), sends the text event, so the program
  // reacts as it does to typing.
  text->SetValue(Utf8(utf8));
}

wxWindow* TopWindow(const char* name) {
  for (wxWindow* window : wxTopLevelWindows) {
    // A window closed with Destroy() stays in the list until idle time, so one being deleted is
    // passed over; a new window of the same name is found instead.
    if (window->GetName() == Utf8(name) && !window->IsBeingDeleted()) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace jiema::ui::testing
