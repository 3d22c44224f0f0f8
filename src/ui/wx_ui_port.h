#pragma once

#include <functional>
#include <map>
#include <string>

#include <wx/string.h>

#include "app/app_context.h"
#include "app/ui_port.h"
#include "models/panel_models.h"
#include "rental/rental_ports.h"
#include "ui/control_set.h"
#include "ui/wx_request_runner.h"

class wxDialog;
class wxTopLevelWindow;

namespace jiema::ui {

// What the port does to the outside world, replaceable by UI tests that cannot click a native message
// box or have no browser.
struct PortHooks {
  // Shows a modal message box with an OK button; returns when it is closed.
  std::function<void(const wxString& text, const wxString& title)> showMessage;
  // Asks a Yes/No question in a modal box; true for Yes.
  std::function<bool(const wxString& text, const wxString& title)> askYesNo;
  // Opens a web address in the default browser; false when none took it.
  std::function<bool(const wxString& url)> openUrl;
  // Ends the process (does not return in the program).
  std::function<void(int exitCode)> endProgram;
  // Whether `window` is the one the user works in now.
  std::function<bool(wxTopLevelWindow& window)> isActive;
  // Asks for the user's attention to `window` (its taskbar button flashes until the user comes to it)
  // and, with `sound`, plays the system's notification sound.
  std::function<void(wxTopLevelWindow& window, bool sound)> askAttention;
};

PortHooks NativePortHooks();

// The account logic's and the rental workflows' view of the windows, on wxWidgets. Everything but
// RentalUi::ShowMessage runs on the window thread.
class WxUiPort : public UiPort, public RentalUi {
 public:
  WxUiPort(AppContext& app, PortHooks hooks);

  // The models behind the main window's status bars.
  void AttachModels(MainModels& models) { models_ = &models; }

  // The windows that exist now. A window registers its controls while it lives.
  void RegisterWindow(WindowId window, const ControlSet* controls, wxWindow* frame);
  void UnregisterWindow(WindowId window);

  // UiPort
  void ShowMessage(std::string_view text, std::string_view title) override;
  void OpenUrl(std::string_view url) override;
  void ShowModal(WindowId window) override;
  void CloseWindow(WindowId window) override;
  void EndProgram(int exitCode) override;
  std::string ControlText(WindowId window, std::string_view control) override;
  void SetControlText(WindowId window, std::string_view control, std::string_view text) override;
  void SetStatusText(WindowId window, std::string_view statusBar, int part, std::string_view text) override;
  void SetControlEnabled(WindowId window, std::string_view control, bool enabled) override;

  // RentalUi: from any thread; the box is shown by the window thread, the caller does not wait.
  void ShowMessage(const std::string& text) override;
  void SetClipboard(const std::string& text) override;
  bool Confirm(const std::string& question) override;

  // Where the windows' logic sends its requests: on workers, replies back on the window thread.
  RequestRunner& requests() { return requests_; }

 private:
  struct Registered {
    const ControlSet* controls = nullptr;
    wxWindow* frame = nullptr;
  };

  wxWindow* Control(WindowId window, std::string_view name) const;

  AppContext& app_;
  MainModels* models_ = nullptr;
  PortHooks hooks_;
  std::map<WindowId, Registered> windows_;
  WxRequestRunner requests_;  // last: its end waits for requests that read the members above
};

}  // namespace jiema::ui
