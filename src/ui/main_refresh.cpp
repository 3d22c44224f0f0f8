// The batched redraw of MainWindow from the panel models.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "ui/main_binding.h"
#include "ui/model_links.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

// Combo items end with a line break that the catalogue keeps; the screen shows the text before it.
wxString ItemText(const std::string& item) {
  std::string_view text = item;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return FromLocal(text);
}

}  // namespace

void MainBinding::Refresh() {
  if (closed_) {
    return;
  }
  // Read the version first: a change made while drawing is drawn in the next round.
  drawnVersion_ = rental_.models.feed.Version();
  RefreshTexts();
  RefreshChoices();
  RefreshStatusBars();
  const bool codeOnOne = window_.panelOneList()->ShowRows(rental_.models.one.list.Read());
  const bool codeOnTwo = window_.panelTwoList()->ShowRows(rental_.models.two.list.Read());
  if (codeOnOne || codeOnTwo) {
    window_.CodeArrived();
  }
  // A run that ended has spent (and its releases refunded): the bars show the balance anew.
  const std::uint64_t runsEnded = rental_.run.runsEnded.load();
  if (runsEnded != seenRunsEnded_) {
    seenRunsEnded_ = runsEnded;
    balance_.RefreshBothBars();
  }
  const int tab = rental_.models.tab.Current();
  if (tab >= 0 && tab != window_.tabs()->GetSelection() &&
      tab < static_cast<int>(window_.tabs()->GetPageCount())) {
    window_.tabs()->ChangeSelection(static_cast<std::size_t>(tab));
  }
}

void MainBinding::RefreshTexts() {
  const ControlSet& controls = window_.controls();
  for (const TextLink& link : TextLinks(rental_.models)) {
    if (auto* box = controls.Get<wxTextCtrl>(link.name)) {
      const wxString text = FromLocal(link.model->Text());
      if (box->GetValue() != text) {
        box->ChangeValue(text);
      }
    }
  }
  for (const CheckLink& link : CheckLinks(rental_.models)) {
    if (auto* check = controls.Get<wxCheckBox>(link.name)) {
      const bool ticked = link.model->Ticked();
      if (check->GetValue() != ticked) {
        check->SetValue(ticked);
      }
    }
  }
}

void MainBinding::RefreshChoices() {
  bool itemsChanged = false;
  for (const ChoiceLink& link : ChoiceLinks(rental_.models)) {
    auto* choice = window_.controls().Get<wxChoice>(link.name);
    if (choice == nullptr) {
      continue;
    }
    // The items are compared with those last put in, not read back from the box: reading a native
    // box item by item costs a message each, every round.
    std::vector<std::string> items = link.model->Items();
    const auto shown = shownItems_.find(link.name);
    bool same = shown != shownItems_.end() && shown->second == items;
    if (shown == shownItems_.end()) {
      same = choice->GetCount() == items.size();  // the box as built
      for (std::size_t i = 0; same && i < items.size(); ++i) {
        same = choice->GetString(static_cast<unsigned>(i)) == ItemText(items[i]);
      }
    }
    if (!same) {
      wxArrayString texts;
      texts.Alloc(items.size());
      for (const std::string& item : items) {
        texts.Add(ItemText(item));
      }
      choice->Set(texts);
      itemsChanged = true;
    }
    shownItems_[link.name] = std::move(items);
    const int selected = link.model->Selected();
    if (choice->GetSelection() != selected) {
      choice->SetSelection(selected);
    }
  }
  if (itemsChanged) {
    window_.FitToChoices();  // a long name loaded now is not cut
  }
}

void MainBinding::RefreshStatusBars() {
  for (const StatusLink& link : StatusLinks(rental_.models)) {
    auto* bar = window_.controls().Get<wxStatusBar>(link.name);
    if (bar == nullptr) {
      continue;
    }
    for (int part = 0; part < StatusBarModel::kParts && part < bar->GetFieldsCount(); ++part) {
      const wxString text = FromLocal(link.model->Part(part));
      if (bar->GetStatusText(part) != text) {
        bar->SetStatusText(text, part);
      }
    }
  }
}

}  // namespace jiema::ui
