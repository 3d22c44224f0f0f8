#include "ui/main_binding.h"

#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "rental/catalogue_search.h"
#include "rental/panel_one_run.h"
#include "rental/panel_one_task.h"
#include "rental/panel_two_task.h"
#include "rental/release_all.h"
#include "rental/rental_lifetime.h"
#include "rental/row_commands.h"
#include "ui/model_links.h"
#include "ui/ui_text.h"
#include "window/main_window_handlers.h"
#include "window/rent_count.h"

namespace jiema::ui {

MainBinding::MainBinding(MainWindow& window, RentalContext& rental, BalanceAndRecharge& balance)
    : window_(window), rental_(rental), balance_(balance) {
  BindButtons();
  BindInputs();
  BindLists();
  BindStatusBars();
  BindKeys();
  window_.Bind(wxEVT_CLOSE_WINDOW, [this, exists = exists_](wxCloseEvent& event) {
    if (!*exists || (closed_ && !releasing_)) {
      event.Skip();  // the frame destroys itself
      return;
    }
    if (releasing_ && event.CanVeto()) {
      event.Veto();  // the numbers are being given back: the window goes when that has ended
      return;
    }
    if (!event.CanVeto()) {
      Close();
      event.Skip();
      return;
    }
    event.Veto();
    BeginExitRelease();
  });
  timer_.Bind(wxEVT_TIMER, Guarded<wxTimerEvent>([this](wxTimerEvent&) {
                if (rental_.models.feed.Version() != drawnVersion_) {
                  Refresh();
                }
              }));
  Refresh();
  timer_.Start(kRefreshMs);
}

MainBinding::~MainBinding() {
  *live_ = false;
  *exists_ = false;
  timer_.Stop();
  if (exitRelease_.joinable()) {
    exitRelease_.join();
  }
  if (progress_ != nullptr) {
    progress_->Destroy();
  }
}

void MainBinding::BindButtons() {
  RentalContext& r = rental_;
  BalanceAndRecharge& b = balance_;
  // Commands that send requests run on a worker with their button greyed out until they end; the
  // models they write come back through the refresh timer.
  const std::pair<const char*, std::function<void()>> offWindow[] = {
      {"按钮搜索", [&r] { PanelOneProjectSearch(r); }},
      {"按钮释放", [&r] { OnReleaseAll(r, Panel::kOne); }},
      {"按钮项目搜索1", [&r] { PanelTwoProjectSearch(r); }},
      {"按钮国家搜索1", [&r] { CountrySearch(r); }},
      {"按钮释放1", [&r] { OnReleaseAll(r, Panel::kTwo); }},
  };
  for (const auto& entry : offWindow) {
    const std::function<void()>& command = entry.second;
    if (auto* button = window_.controls().Get<wxButton>(entry.first)) {
      button->Bind(wxEVT_BUTTON, Guarded<wxCommandEvent>([this, button, command](wxCommandEvent&) {
                     if (!button->IsEnabled()) {
                       return;  // a click queued before the button was greyed out
                     }
                     PushSelections();
                     RunOffWindow(button, command);
                   }));
    }
  }
  // "拉黑" joins the menu's queue: a number is named once per command, in the order chosen, whether the
  // button or the menu chose it. The row is fixed at the click.
  const std::pair<const char*, Panel> blacklistButtons[] = {{"按钮拉黑", Panel::kOne},
                                                            {"按钮拉黑1", Panel::kTwo}};
  for (const auto& entry : blacklistButtons) {
    if (auto* button = window_.controls().Get<wxButton>(entry.first)) {
      button->Bind(wxEVT_BUTTON, Guarded<wxCommandEvent>([this, panel = entry.second](wxCommandEvent&) {
                     PushSelections();
                     rowCommands_.Submit(PickRow(rental_, panel), true);
                   }));
    }
  }
  // Panel two's count is confirmed here; its thousands of thread starts are made by a worker.
  if (auto* button = window_.controls().Get<wxButton>("按钮取号1")) {
    button->Bind(wxEVT_BUTTON, Guarded<wxCommandEvent>([this, button, &r](wxCommandEvent&) {
                   if (!button->IsEnabled()) {
                     return;
                   }
                   if (const std::optional<int> wanted = ConfirmRentCount(r, r.models.two.count.Text())) {
                     RunOffWindow(button, [&r, count = *wanted] { StartPanelTwoTasks(r, count); });
                   }
                 }));
  }
  // The rest answer at once: panel one's run starts its own threads, the specified-number run sends its
  // requests while the window goes on, and the account commands run their requests through the port.
  const std::pair<const char*, std::function<void()>> onWindow[] = {
      {"按钮取号", [&r] { OnPanelOneGetNumbers(r); }},
      {"按钮获取指定号码", [&r] { SpecifiedNumberRun(r); }},
      {"按钮充值", [&b] { b.OnRechargeClicked(); }},
      {"按钮打开卡密网址", [&b] { b.OnBuyCardKeyClicked(); }},
      {"按钮添加客服", [&b] { b.OnAddSupportClicked(); }},
  };
  for (const auto& entry : onWindow) {
    const std::function<void()>& command = entry.second;
    if (auto* button = window_.controls().Get<wxButton>(entry.first)) {
      button->Bind(wxEVT_BUTTON, Guarded<wxCommandEvent>([this, command](wxCommandEvent&) {
                     PushSelections();
                     command();
                     Refresh();
                   }));
    }
  }
}

void MainBinding::RunOffWindow(wxWindow* control, std::function<void()> command) {
  // A greyed-out button loses the focus to the next control, which may be one that gives numbers up:
  // the focus waits in the page's first box and comes back when the button does.
  const bool hadFocus = control != nullptr && control->HasFocus();
  if (hadFocus) {
    FocusPage(window_.tabs()->GetSelection(), true);
  }
  wxWindow* parked = hadFocus ? wxWindow::FindFocus() : nullptr;
  if (control != nullptr) {
    control->Disable();
  }
  // The worker queues the enabling and never waits for the window thread; the binding may be gone
  // by then (the window closed), which `live` tells.
  const auto giveBack = [control, hadFocus, parked] {
    if (control == nullptr) {
      return;
    }
    control->Enable();
    wxWindow* focus = wxWindow::FindFocus();
    if (hadFocus && (focus == nullptr || focus == parked)) {
      control->SetFocus();
    }
  };
  const bool started = rental_.threads.Start([this, command, live = live_, giveBack] {
    command();
    if (wxTheApp != nullptr) {
      wxTheApp->CallAfter([this, live, giveBack] {
        if (!*live) {
          return;
        }
        Refresh();  // what the command wrote is on the screen when its button comes back
        giveBack();
      });
    }
  });
  if (!started) {
    command();  // no thread to spare: the command runs on the window thread
    giveBack();
  }
  Refresh();
}

void MainBinding::BindInputs() {
  const ControlSet& controls = window_.controls();
  for (const TextLink& link : TextLinks(rental_.models)) {
    if (auto* box = controls.Get<wxTextCtrl>(link.name)) {
      TextBoxModel* model = link.model;
      box->Bind(wxEVT_TEXT, Guarded<wxCommandEvent>([box, model](wxCommandEvent& event) {
                  model->SetText(ToLocal(box->GetValue()));
                  event.Skip();
                }));
    }
  }
  for (const ChoiceLink& link : ChoiceLinks(rental_.models)) {
    if (auto* choice = controls.Get<wxChoice>(link.name)) {
      ComboBoxModel* model = link.model;
      choice->Bind(wxEVT_CHOICE, Guarded<wxCommandEvent>([choice, model](wxCommandEvent&) {
                     model->Select(choice->GetSelection());
                   }));
    }
  }
  // Each card-type box toggles itself, then unticks the other; the models decide, the boxes follow.
  const std::pair<const char*, void (*)(RentalContext&)> checks[] = {
      {"选择框实卡", &OnRealCardClicked},
      {"选择框虚拟卡", &OnVirtualCardClicked},
  };
  for (const auto& [name, handler] : checks) {
    if (auto* check = controls.Get<wxCheckBox>(name)) {
      check->Bind(wxEVT_CHECKBOX, Guarded<wxCommandEvent>([this, handler = handler](wxCommandEvent&) {
                    handler(rental_);
                    Refresh();
                  }));
    }
  }
  window_.tabs()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, Guarded<wxBookCtrlEvent>([this](wxBookCtrlEvent& event) {
                         OnTabChanged(rental_, event.GetSelection());
                         event.Skip();
                       }));
}

void MainBinding::BindLists() {
  for (NumberListView* list : {window_.panelOneList(), window_.panelTwoList()}) {
    for (const auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED}) {
      list->Bind(type, Guarded<wxListEvent>([this](wxListEvent& event) {
                   PushSelections();
                   event.Skip();
                 }));
    }
    list->Bind(wxEVT_CONTEXT_MENU, Guarded<wxContextMenuEvent>([this, list](wxContextMenuEvent&) {
                 PushSelections();
                 list->PopupMenu(window_.popupMenu());
               }));
  }
  window_.panelOneList()->Bind(wxEVT_LIST_ITEM_ACTIVATED, Guarded<wxListEvent>([this](wxListEvent&) {
                                 PushSelections();
                                 OnPanelOneListDoubleClick(rental_);
                                 Refresh();
                               }));
  const int first = MainWindow::FirstMenuId();
  window_.Bind(wxEVT_MENU, Guarded<wxCommandEvent>([this, first](wxCommandEvent& event) {
                 RunMenuCommand(event.GetId() - first);
               }),
               first, first + 4);
}

void MainBinding::RunMenuCommand(int index) {
  PushSelections();
  switch (index) {
    case 0:
      CopyPhone(rental_);
      break;
    case 1:
      CopyCode(rental_);
      break;
    case 2:
      CopySmsText(rental_);
      break;
    case 3:
    case 4:
      rowCommands_.Submit(PickRow(rental_, CurrentListPanel(rental_)), index == 3);
      break;
    default:
      return;
  }
  Refresh();
}

void MainBinding::BindStatusBars() {
  for (const StatusLink& link : StatusLinks(rental_.models)) {
    if (auto* bar = window_.controls().Get<wxStatusBar>(link.name)) {
      const std::string_view name = link.name;
      bar->Bind(wxEVT_LEFT_DOWN, Guarded<wxMouseEvent>([this, name](wxMouseEvent& event) {
                  balance_.OnStatusBarClicked(name);
                  Refresh();
                  event.Skip();
                }));
    }
  }
}

void MainBinding::PushSelections() {
  const std::pair<NumberListView*, NumberListModel*> lists[] = {
      {window_.panelOneList(), &rental_.models.one.list},
      {window_.panelTwoList(), &rental_.models.two.list},
  };
  for (const auto& [view, model] : lists) {
    model->SetSelection(view->FocusedRow(), view->SelectedRows());
  }
}

void MainBinding::Close() {
  if (closed_) {
    if (exitRelease_.joinable()) {
      exitRelease_.join();  // the release at exit runs to its end: no number is left rented
    }
    return;
  }
  closed_ = true;
  *live_ = false;
  timer_.Stop();
  rentalEnded_ = CloseRental(rental_, endLimit_);
}

void MainBinding::BeginExitRelease() {
  closed_ = true;
  releasing_ = true;
  *live_ = false;
  timer_.Stop();
  // "放弃" ends the program where it stands: the releases in flight are left to the journal, which the
  // next start's recovery reads. Until then no other window takes input.
  exitProgress_.SetTotal(rental_.models.one.list.RentedCount());  // what it shows first
  progress_ = new ReleaseProgressDialog(&window_, exitProgress_, [this] {
    if (abandon_) {
      abandon_();
    }
  });
  RentalContext& rental = rental_;
  try {
    exitRelease_ = std::thread([&rental, exists = exists_, this] {
      rentalEnded_ = CloseRental(rental, endLimit_, &exitProgress_);
      if (wxTheApp != nullptr) {
        wxTheApp->CallAfter([exists, this] {
          if (*exists) {
            EndExitRelease();
          }
        });
      }
    });
  } catch (const std::system_error&) {
    rentalEnded_ = CloseRental(rental_, endLimit_, &exitProgress_);
    EndExitRelease();
  }
}

void MainBinding::EndExitRelease() {
  if (exitRelease_.joinable()) {
    exitRelease_.join();
  }
  releasing_ = false;
  if (progress_ != nullptr) {
    progress_->Destroy();
    progress_ = nullptr;
  }
  window_.Destroy();
}

}  // namespace jiema::ui
