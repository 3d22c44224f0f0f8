#include "ui/main_binding.h"

#include <functional>
#include <utility>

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

namespace jiema::ui {

MainBinding::MainBinding(MainWindow& window, RentalContext& rental, BalanceAndRecharge& balance)
    : window_(window), rental_(rental), balance_(balance) {
  BindButtons();
  BindInputs();
  BindLists();
  BindStatusBars();
  window_.Bind(wxEVT_CLOSE_WINDOW, Guarded<wxCloseEvent>([this](wxCloseEvent& event) {
                 Close();
                 event.Skip();  // the frame destroys itself
               }));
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
  timer_.Stop();
}

void MainBinding::BindButtons() {
  RentalContext& r = rental_;
  BalanceAndRecharge& b = balance_;
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"按钮搜索", [&r] { PanelOneProjectSearch(r); }},
      {"按钮取号", [&r] { OnPanelOneGetNumbers(r); }},
      {"按钮获取指定号码", [&r] { SpecifiedNumberRun(r); }},
      {"按钮拉黑", [&r] { BlacklistRow(r, Panel::kOne); }},
      {"按钮释放", [&r] { OnReleaseAll(r, Panel::kOne); }},
      {"按钮项目搜索1", [&r] { PanelTwoProjectSearch(r); }},
      {"按钮国家搜索1", [&r] { CountrySearch(r); }},
      {"按钮取号1", [&r] { OnPanelTwoGetNumbers(r); }},
      {"按钮拉黑1", [&r] { BlacklistRow(r, Panel::kTwo); }},
      {"按钮释放1", [&r] { OnReleaseAll(r, Panel::kTwo); }},
      {"按钮充值", [&b] { b.OnRechargeClicked(); }},
      {"按钮打开卡密网址", [&b] { b.OnBuyCardKeyClicked(); }},
      {"按钮添加客服", [&b] { b.OnAddSupportClicked(); }},
  };
  for (const auto& [name, command] : commands) {
    if (auto* button = window_.controls().Get<wxButton>(name)) {
      button->Bind(wxEVT_BUTTON, Guarded<wxCommandEvent>([this, command](wxCommandEvent&) {
                     PushSelections();
                     command();
                     Refresh();
                   }));
    }
  }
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
      BlacklistCurrentRow(rental_);
      break;
    case 4:
      ReleaseCurrentRow(rental_);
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
    return;
  }
  closed_ = true;
  *live_ = false;
  timer_.Stop();
  CloseRental(rental_);
}

}  // namespace jiema::ui
