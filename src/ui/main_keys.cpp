// The keyboard on MainWindow: where the focus goes, what Enter presses, which row the list's menu
// acts on, and what the count boxes say when they turn input away.
#include <string>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "ui/digits_box.h"
#include "ui/main_binding.h"
#include "ui/ui_text.h"
#include "window/rent_count.h"

namespace jiema::ui {
namespace {

// Each page's first focus and the button Enter presses there. A button that needs a text presses only
// when that box holds one. Buttons that give numbers up are never a page's default.
struct PageKeys {
  const char* firstFocus;
  const char* defaultButton;
  const char* needsText = nullptr;
};
constexpr PageKeys kPageKeys[] = {
    {"编辑框关键字", "按钮搜索"},
    {"编辑框项目关键字1", "按钮项目搜索1"},
    {"编辑框卡密", "按钮充值", "编辑框卡密"},
};

// Boxes whose Enter presses their own button rather than the page's default.
struct BoxKey {
  const char* box;
  const char* button;
};
constexpr BoxKey kBoxKeys[] = {{"编辑框国家关键字1", "按钮国家搜索1"}};

// The count boxes, the page whose status bar speaks for them and the name the user knows them by.
struct CountBox {
  const char* name;
  int page;
  const char* label;
};
constexpr CountBox kCountBoxes[] = {
    {"编辑框线程", 0, "取号数量"},  {"编辑框循环次数", 0, "循环次数"},  {"编辑框数量", 0, "数量"},
    {"编辑框线程1", 1, "取号数量"}, {"编辑框循环次数1", 1, "循环次数"},
};

const PageKeys* KeysOf(int page) {
  return page >= 0 && page < static_cast<int>(std::size(kPageKeys)) ? &kPageKeys[page] : nullptr;
}

bool IsWithin(const wxWindow* window, const wxWindow* container) {
  for (; window != nullptr; window = window->GetParent()) {
    if (window == container) {
      return true;
    }
  }
  return false;
}

}  // namespace

void MainBinding::BindKeys() {
  window_.Bind(wxEVT_CHAR_HOOK, Guarded<wxKeyEvent>([this](wxKeyEvent& event) { OnMainCharHook(event); }));
  window_.tabs()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this, live = live_](wxBookCtrlEvent& event) {
    event.Skip();
    const int page = event.GetSelection();
    // After the toolkit has moved the focus for the page change.
    window_.CallAfter([this, live, page] {
      if (*live) {
        FocusPage(page);
      }
    });
  });
  for (const PageKeys& keys : kPageKeys) {
    if (keys.needsText == nullptr) {
      continue;
    }
    if (auto* box = window_.controls().Get<wxTextCtrl>(keys.needsText)) {
      box->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        event.Skip();
        UpdateDefaultButton();
      });
    }
  }
  for (const CountBox& count : kCountBoxes) {
    auto* box = window_.controls().Get<DigitsBox>(count.name);
    if (box == nullptr) {
      continue;
    }
    StatusBarModel* status = count.page == 0 ? &rental_.models.one.status : &rental_.models.two.status;
    const std::string label = count.label;
    box->OnRefused([this, status, label, limit = box->Limit()](DigitsRefusal why) {
      const std::string text =
          why == DigitsRefusal::kNotADigit
              ? "当前状态：" + label + "只能填写数字"
              : "当前状态：" + label + "最多 " + std::to_string(limit) + " 位数字，多出的数字未输入";
      status->SetPart(kStatusState, ToLocal(Utf8(text)));
      Refresh();
    });
  }
  for (NumberListView* list : {window_.panelOneList(), window_.panelTwoList()}) {
    list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, Guarded<wxListEvent>([list](wxListEvent& event) {
                 event.Skip();
                 // The menu acts on the row the user clicked: it becomes the current row, and the only
                 // selected one unless it was selected already.
                 const long row = event.GetIndex();
                 if (row < 0) {
                   return;
                 }
                 if ((list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) == 0) {
                   long other = -1;
                   while ((other = list->GetNextItem(other, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0) {
                     list->SetItemState(other, 0, wxLIST_STATE_SELECTED);
                   }
                 }
                 list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                    wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
               }));
  }
  UpdateDefaultButton();
  window_.CallAfter([this, live = live_] {
    if (*live) {
      FocusPage(window_.tabs()->GetSelection());
    }
  });
}

void MainBinding::FocusPage(int page, bool evenFromThePage) {
  const PageKeys* keys = KeysOf(page);
  if (keys == nullptr) {
    return;
  }
  wxWindow* focus = wxWindow::FindFocus();
  wxWindow* pageWindow = window_.tabs()->GetPage(static_cast<std::size_t>(page));
  // The user may have clicked into the page already: that choice stands.
  if (!evenFromThePage && focus != nullptr && focus != pageWindow && IsWithin(focus, pageWindow)) {
    return;
  }
  if (auto* first = window_.controls().Find(keys->firstFocus); first != nullptr && first->IsEnabled()) {
    first->SetFocus();
  }
  UpdateDefaultButton();
}

wxButton* MainBinding::EnterButton(int page, const wxWindow* focus) const {
  const ControlSet& controls = window_.controls();
  for (const BoxKey& key : kBoxKeys) {
    if (focus != nullptr && focus == controls.Find(key.box)) {
      return controls.Get<wxButton>(key.button);
    }
  }
  const PageKeys* keys = KeysOf(page);
  if (keys == nullptr) {
    return nullptr;
  }
  if (keys->needsText != nullptr) {
    auto* box = controls.Get<wxTextCtrl>(keys->needsText);
    if (box == nullptr || box->IsEmpty()) {
      return nullptr;
    }
  }
  return controls.Get<wxButton>(keys->defaultButton);
}

void MainBinding::UpdateDefaultButton() {
  wxButton* button = EnterButton(window_.tabs()->GetSelection(), nullptr);
  window_.SetDefaultItem(button);
}

// Enter presses the button of the page (or of the box) wherever the focus is on the page, but on a
// button, which Enter presses itself as the toolkit does, and in a list, where it copies the number.
void MainBinding::OnMainCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasModifiers()) {
    event.Skip();
    return;
  }
  const int page = window_.tabs()->GetSelection();
  wxWindow* focus = wxWindow::FindFocus();
  wxWindow* pageWindow = page >= 0 ? window_.tabs()->GetPage(static_cast<std::size_t>(page)) : nullptr;
  const bool inList = IsWithin(focus, window_.panelOneList()) || IsWithin(focus, window_.panelTwoList());
  if (KeysOf(page) == nullptr || focus == nullptr || !IsWithin(focus, pageWindow) ||
      dynamic_cast<wxButton*>(focus) != nullptr || inList) {
    event.Skip();
    return;
  }
  wxButton* button = EnterButton(page, focus);
  if (button == nullptr || !button->IsEnabled()) {
    return;  // nothing to press: Enter does nothing rather than reaching another button
  }
  // Pressed once the key has been handled whole: a message box the press opens must not receive the
  // rest of this Enter (Windows would close it at once).
  window_.CallAfter([this, live = live_, button] {
    if (*live && button->IsEnabled()) {
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    }
  });
}

}  // namespace jiema::ui
