#include "ui_driver.h"

#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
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

void Click(wxWindow* button) {
  ASSERT_NE(button, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

void Type(wxWindow* box, const std::string& utf8) {
  auto* text = dynamic_cast<wxTextCtrl*>(box);
  ASSERT_NE(text, nullptr);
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
