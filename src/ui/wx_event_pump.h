#pragma once

#include "concurrency/ui_event_pump.h"

namespace jiema::ui {

// The window thread's pump: what a core wait on that thread does to keep the windows alive. It
// dispatches the native messages and wx's pending events that are already queued, then returns.
class WxEventPump : public UiEventPump {
 public:
  void ProcessPending() override;
  void WaitForEvent(std::chrono::milliseconds limit) override;
};

}  // namespace jiema::ui
