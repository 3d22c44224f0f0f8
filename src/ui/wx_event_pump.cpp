#include "ui/wx_event_pump.h"

#include <algorithm>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>

namespace jiema::ui {

void WxEventPump::ProcessPending() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop != nullptr && !loop->IsYielding()) {
    // Native input and paint messages, timers, then wx's own queue.
    loop->YieldFor(wxEVT_CATEGORY_ALL);
  }
  if (wxTheApp != nullptr) {
    wxTheApp->ProcessPendingEvents();
  }
}

void WxEventPump::WaitForEvent(std::chrono::milliseconds limit) {
  // Neither toolkit offers a portable wait for "a message arrived" outside its own loop; a short
  // sleep keeps the caller's loop both responsive and cheap.
  std::this_thread::sleep_for(std::clamp(limit, std::chrono::milliseconds(0), std::chrono::milliseconds(10)));
}

}  // namespace jiema::ui
