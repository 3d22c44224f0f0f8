#include "ui/control_set.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/valtext.h>
#include <wx/weakref.h>
#if defined(__WXGTK__)
#include <dlfcn.h>
#endif

#include "ui/digits_box.h"
#include "ui/layout_rules.h"
#include "ui/number_list_view.h"
#include "ui/password_box.h"
#include "ui/ui_text.h"
#include "window/rent_count.h"

namespace jiema::ui {
namespace {

// The room a status-bar part keeps around its text (frame, separator and inner margins).
constexpr int kStatusPartMargin = 16;

// A combo box's designed height is the height of its drop-down list; the closed box is one line.
constexpr int kClosedComboHeight = 21;

wxArrayString Lines(const char* utf8) {
  wxArrayString lines;
  const wxString text = Utf8(utf8);
  if (!text.empty()) {
    lines = wxSplit(text, '\n', '\0');
  }
  return lines;
}

// A button that gives numbers up (a release, a blacklist): only the mouse presses it. Tab passes it
// by, the focus never moves onto it when a neighbour is greyed out, and a click leaves the focus where
// it was, so that no Enter meant for another control presses it.
class MouseOnlyButton : public wxButton {
 public:
  MouseOnlyButton(wxWindow* parent, const wxString& caption)
      : wxButton(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT) {
#if defined(__WXGTK__)
    // Not even a click focuses it. GTK is loaded by wx already; its headers are not needed for this.
    using GtkSetCanFocus = void (*)(void* widget, int canFocus);
    static const auto setCanFocus =
        reinterpret_cast<GtkSetCanFocus>(dlsym(RTLD_DEFAULT, "gtk_widget_set_can_focus"));
    if (setCanFocus != nullptr && GetHandle() != nullptr) {
      setCanFocus(GetHandle(), 0);
    }
#endif
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
      event.Skip();
      before_ = event.GetWindow();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
      event.Skip();
      // After the click has been handled: taking the focus away during the press would cancel it.
      CallAfter([this] {
        if (HasFocus()) {
          wxWindow* back = before_.get();
          if (back != nullptr && back != this && back->IsEnabled() && back->IsShownOnScreen()) {
            back->SetFocus();
          } else {
            GetParent()->SetFocus();
          }
        }
      });
    });
  }
  bool AcceptsFocusFromKeyboard() const override {
    return false;
  }

 private:
  wxWeakRef<wxWindow> before_;
};

const StatusBarSpec* BarSpecOf(const ControlSpec& spec, const ListAndBarSpecs& extra) {
  for (const StatusBarSpec& bar : extra.statusBars) {
    if (std::string_view(bar.name) == spec.name) {
      return &bar;
    }
  }
  return nullptr;
}

// What each part of a status bar needs in its font: its longest sample whole, never less than designed.
std::vector<int> StatusPartNeeds(const wxWindow& bar, const StatusBarSpec& spec) {
  std::vector<int> needs;
  for (std::size_t i = 0; i < spec.widths.size(); ++i) {
    needs.push_back(std::max(spec.widths[i], bar.GetTextExtent(Utf8(spec.samples[i])).x + kStatusPartMargin));
  }
  return needs;
}

wxStatusBar* MakeStatusBar(wxWindow* parent, const ControlSpec& spec, const ListAndBarSpecs& extra) {
  auto* bar = new wxStatusBar(parent, wxID_ANY, 0);
  const wxArrayString texts = Lines(spec.caption);
  bar->SetFieldsCount(static_cast<int>(texts.size()));
  if (const StatusBarSpec* widths = BarSpecOf(spec, extra)) {
    // Variable parts, weighted by their needs: at its least width each part shows its sample, and a
    // wider bar shares the extra width in the same proportion.
    std::vector<int> weights = StatusPartNeeds(*bar, *widths);
    for (int& weight : weights) {
      weight = -weight;
    }
    bar->SetFieldsCount(static_cast<int>(weights.size()), weights.data());
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    bar->SetStatusText(texts[i], static_cast<int>(i));
  }
  return bar;
}

wxWindow* Make(wxWindow* parent, const ControlSpec& spec, const ListAndBarSpecs& extra) {
  const wxString caption = Utf8(spec.caption);
  switch (spec.kind) {
    case ControlKind::kLabel:
      return new wxStaticText(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE);
    case ControlKind::kNote: {
      auto* note =
          new wxStaticText(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
      note->Wrap(spec.rect.width);
      return note;
    }
    case ControlKind::kEdit:
      return new wxTextCtrl(parent, wxID_ANY, caption);
    case ControlKind::kDigits:
      return new DigitsBox(parent, caption, kRentCountDigits);
    case ControlKind::kPassword:
      return MakePasswordBox(parent, caption);
    case ControlKind::kButton:
      if (std::string_view(spec.state) == kMouseOnly) {
        return new MouseOnlyButton(parent, caption);
      }
      // As wide as the designer drew it or its text needs, not the system's default button width.
      return new wxButton(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    case ControlKind::kCheck: {
      auto* check = new wxCheckBox(parent, wxID_ANY, caption);
      check->SetValue(spec.state[0] != '\0');
      return check;
    }
    case ControlKind::kCombo: {
      auto* combo = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, Lines(spec.caption));
      if (combo->GetCount() > 0) {
        combo->SetSelection(0);
      }
      return combo;
    }
    case ControlKind::kList:
      return new NumberListView(parent, extra.columns);
    case ControlKind::kStatusBar:
      return MakeStatusBar(parent, spec, extra);
    case ControlKind::kSpare:
      return new DigitsBox(parent, caption, kRentCountDigits, false);
    case ControlKind::kHidden: {
      auto* hidden = new wxTextCtrl(parent, wxID_ANY, caption);
      hidden->Hide();
      return hidden;
    }
  }
  return nullptr;
}

FitItem FitItemOf(const ControlSpec& spec, wxWindow* control, wxPoint origin, const ListAndBarSpecs& extra) {
  FitItem item;
  item.design = spec.rect;
  item.design.x -= origin.x;
  item.design.y -= origin.y;
  wxSize best = control->GetBestSize();
  if (auto* list = dynamic_cast<NumberListView*>(control)) {
    best.x = list->NeededWidth();
  } else if (const StatusBarSpec* bar = BarSpecOf(spec, extra)) {
    const std::vector<int> needs = StatusPartNeeds(*control, *bar);
    best.x = std::accumulate(needs.begin(), needs.end(), kStatusPartMargin);
  }
  if (spec.kind == ControlKind::kCombo) {
    item.design.height = kClosedComboHeight;
  }
  item.bestWidth = best.x;
  item.bestHeight = best.y;
  const bool editBox = spec.kind == ControlKind::kEdit || spec.kind == ControlKind::kDigits ||
                       spec.kind == ControlKind::kPassword || spec.kind == ControlKind::kSpare;
  if (editBox) {
    // An edit box's best width is a generous default; it needs only room for its frame and text.
    wxString sample = Utf8(spec.state);
    if (sample.empty()) {
      sample = Utf8(spec.caption).empty() ? wxString("00") : Utf8(spec.caption);
    }
    item.bestWidth = control->GetTextExtent(sample).x + 2 * control->GetCharWidth() + 12;
  }
  // Every control shows its whole text: a note keeps its own line breaks rather than letting the
  // toolkit wrap it anew (a line of Chinese has no space for wrapping and would lose its last line).
  item.growWidth = spec.kind != ControlKind::kHidden;
  item.keepHeight = spec.kind == ControlKind::kList || spec.kind == ControlKind::kHidden;
  item.spanWidth = spec.kind == ControlKind::kList || spec.kind == ControlKind::kStatusBar;
  item.growHeight = spec.kind == ControlKind::kList;
  return item;
}

}  // namespace

void CreateControls(wxWindow* parent, std::span<const ControlSpec> specs, int page,
                    const ListAndBarSpecs& extra, ControlSet& controls) {
  for (const ControlSpec& spec : specs) {
    if (spec.page != page) {
      continue;
    }
    wxWindow* control = Make(parent, spec, extra);
    control->SetName(Utf8(spec.name));
    controls.Add(spec.name, control);
  }
}

PlacedControls PlaceControls(std::span<const ControlSpec> specs, int page, const ControlSet& controls,
                             wxSize designSize, wxPoint designOrigin, const ListAndBarSpecs& extra) {
  PlacedControls placed;
  for (const ControlSpec& spec : specs) {
    if (spec.page != page || spec.kind == ControlKind::kHidden) {
      continue;
    }
    wxWindow* control = controls.Find(spec.name);
    placed.items_.push_back(FitItemOf(spec, control, designOrigin, extra));
    placed.windows_.push_back(control);
  }
  // Controls placed beside the tabs keep their own row at the top of the page.
  int top = 0;
  for (const FitItem& item : placed.items_) {
    top = std::min(top, item.design.y);
  }
  for (FitItem& item : placed.items_) {
    item.design.y -= top;
  }
  placed.designArea_ = wxSize(designSize.x, designSize.y - top);
  placed.fit_ = FitLayout(placed.items_, placed.designArea_.x, placed.designArea_.y);
  placed.Stretch(placed.needed());
  return placed;
}

void PlacedControls::Stretch(wxSize area, wxPoint origin) {
  area.IncTo(needed());  // a size event may report the old, smaller area after a refit
  const std::vector<DesignRect> rects = StretchLayout(items_, fit_, area.x, area.y);
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const DesignRect& r = rects[i];
    const wxRect wanted(origin.x + r.x, origin.y + r.y, r.width, r.height);
    if (windows_[i]->GetRect() != wanted) {
      windows_[i]->SetSize(wanted);
    }
  }
}

bool PlacedControls::RefitChoices(int maxChoiceWidth) {
  bool changed = false;
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    auto* choice = dynamic_cast<wxChoice*>(windows_[i]);
    if (choice == nullptr) {
      continue;
    }
    choice->InvalidateBestSize();
    const int best = std::min(choice->GetBestSize().x, std::max(maxChoiceWidth, items_[i].design.width));
    if (best != items_[i].bestWidth) {
      items_[i].bestWidth = best;
      changed = true;
    }
  }
  if (changed) {
    fit_ = FitLayout(items_, designArea_.x, designArea_.y);
  }
  return changed;
}

}  // namespace jiema::ui
