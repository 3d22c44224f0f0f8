#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include <wx/timer.h>

#include "app/balance_and_recharge.h"
#include "rental/rental_context.h"
#include "ui/main_window.h"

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

  // Ends the rental workflows (release at exit) before the window goes away.
  void Close();

 private:
  void BindButtons();
  void BindInputs();
  void BindLists();
  void BindStatusBars();
  // The lists' selections into their models, before a command reads them.
  void PushSelections();
  void RunMenuCommand(int index);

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
  wxTimer timer_;
  std::uint64_t drawnVersion_ = ~std::uint64_t{0};
  bool closed_ = false;
  std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
};

}  // namespace jiema::ui
