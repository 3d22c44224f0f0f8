#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <wx/timer.h>

#include "app/balance_and_recharge.h"
#include "rental/release_progress.h"
#include "rental/rental_context.h"
#include "rental/row_command_queue.h"
#include "ui/main_window.h"
#include "ui/release_progress_dialog.h"

class wxButton;
class wxKeyEvent;

namespace jiema::ui {

// Wires MainWindow to the core: user input goes into the panel models and to the rental and account
// controllers; the models come back to the screen in batches. Workers write the models and never wait
// for the window thread: a timer on the window thread redraws what changed since the last round.
class MainBinding {
 public:
  static constexpr int kRefreshMs = 50;

  MainBinding(MainWindow& window, RentalContext& rental, BalanceAndRecharge& balance);
  ~MainBinding();
  MainBinding(const MainBinding&) = delete;
  MainBinding& operator=(const MainBinding&) = delete;

  // Draws every model now (also done by the timer whenever the models changed).
  void Refresh();

  // Ends the rental workflows (release at exit) before the window goes away; waits for a release
  // that the window's close started.
  void Close();

  // True while the numbers are being given back after the user closed the window.
  bool releasingAtExit() const { return releasing_; }
  // After Close: false when some task of the rental workflows did not end within the end's limit. It
  // may still touch the rental objects, which must then outlive it.
  bool rentalEnded() const { return rentalEnded_; }
  // How long the end waits for the tasks (60 s; tests shorten it).
  void SetEndLimit(std::chrono::milliseconds limit) { endLimit_ = limit; }

  // What "放弃" in the window of the release at exit does: end the program at once, leaving what is not
  // given back yet to the journal and the next start. Without it the button does nothing.
  void SetExitAbandon(std::function<void()> abandon) { abandon_ = std::move(abandon); }
  // The window of the release at exit while it stands (nullptr otherwise).
  ReleaseProgressDialog* exitProgressDialog() const { return progress_; }

 private:
  void BindButtons();
  void BindInputs();
  void BindLists();
  void BindStatusBars();
  // The keyboard (main_keys.cpp): first focus of each page, Enter, the list menu's row, the count
  // boxes' refusals.
  void BindKeys();
  // The page's first box takes the focus, unless it is on the page already (or `evenFromThePage`).
  void FocusPage(int page, bool evenFromThePage = false);
  // The button Enter presses on `page` with the focus in `focus`; nullptr when none may be pressed.
  wxButton* EnterButton(int page, const wxWindow* focus) const;
  void UpdateDefaultButton();
  void OnMainCharHook(wxKeyEvent& event);
  // The lists' selections into their models, before a command reads them.
  void PushSelections();
  void RunMenuCommand(int index);
  // Runs `command` on a worker of the rental run with `control` (when given) greyed out until it ends.
  void RunOffWindow(wxWindow* control, std::function<void()> command);
  // The user closed the window: a progress window while a worker ends the run and gives panel one's
  // numbers back; the window goes when that has ended, or the program when the user gives up.
  void BeginExitRelease();
  void EndExitRelease();

  // Wraps an event handler so that it does nothing once the binding is closed or gone (a window
  // being destroyed still reports deselections and the like).
  template <typename Event, typename Handler>
  auto Guarded(Handler handler) {
    return [live = live_, handler = std::move(handler)](Event& event) {
      if (*live) {
        handler(event);
      } else {
        event.Skip();
      }
    };
  }

  void RefreshTexts();
  void RefreshChoices();
  void RefreshStatusBars();

  MainWindow& window_;
  RentalContext& rental_;
  BalanceAndRecharge& balance_;
  RowCommandQueue rowCommands_{rental_};  // the menu's blacklist and release, in order, once per row
  wxTimer timer_;
  std::uint64_t drawnVersion_ = ~std::uint64_t{0};
  std::uint64_t seenRunsEnded_ = 0;
  std::map<std::string_view, std::vector<std::string>> shownItems_;  // per choice box, as last put in
  bool closed_ = false;
  bool releasing_ = false;
  std::chrono::milliseconds endLimit_{std::chrono::seconds(60)};
  bool rentalEnded_ = true;  // written by the release at exit before its thread ends
  std::shared_ptr<bool> live_ = std::make_shared<bool>(true);    // input handled
  std::shared_ptr<bool> exists_ = std::make_shared<bool>(true);  // the binding itself
  std::function<void()> abandon_;
  ReleaseProgress exitProgress_;  // written by the release at exit, shown by progress_
  ReleaseProgressDialog* progress_ = nullptr;
  std::thread exitRelease_;
};

}  // namespace jiema::ui
