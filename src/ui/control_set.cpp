#include "ui/control_set.h"

#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/valtext.h>

#include "ui/digits_box.h"
#include "ui/layout_rules.h"
#include "ui/number_list_view.h"
#include "ui/password_box.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

#ifdef __WXMSW__
constexpr bool kFitToToolkit = false;
#else
constexpr bool kFitToToolkit = true;
#endif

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

wxWindow* Make(wxWindow* parent, const ControlSpec& spec, const ListAndBarSpecs& extra) {
  const wxString caption = Utf8(spec.caption);
  switch (spec.kind) {
    case ControlKind::kLabel:
      return new wxStaticText(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE);
    case ControlKind::kNote: {
      auto* note = new wxStaticText(parent, wxID_ANY, caption);
      note->Wrap(spec.rect.width);
      return note;
    }
    case ControlKind::kEdit:
      return new wxTextCtrl(parent, wxID_ANY, caption);
    case ControlKind::kDigits:
      return MakeDigitsBox(parent, caption);
    case ControlKind::kPassword:
      return MakePasswordBox(parent, caption);
    case ControlKind::kButton:
      return new wxButton(parent, wxID_ANY, caption);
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
    case ControlKind::kStatusBar: {
      auto* bar = new wxStatusBar(parent, wxID_ANY, 0);
      const wxArrayString texts = Lines(spec.caption);
      bar->SetFieldsCount(static_cast<int>(texts.size()));
      for (const StatusBarSpec& widths : extra.statusBars) {
        if (std::string_view(widths.name) == spec.name) {
          bar->SetFieldsCount(static_cast<int>(widths.widths.size()), widths.widths.data());
        }
      }
      for (std::size_t i = 0; i < texts.size(); ++i) {
        bar->SetStatusText(texts[i], static_cast<int>(i));
      }
      return bar;
    }
    case ControlKind::kHidden: {
      auto* hidden = new wxTextCtrl(parent, wxID_ANY, caption);
      hidden->Hide();
      return hidden;
    }
  }
  return nullptr;
}

FitItem FitItemOf(const ControlSpec& spec, wxWindow* control, wxPoint origin) {
  FitItem item;
  item.design = spec.rect;
  item.design.x -= origin.x;
  item.design.y -= origin.y;
  const wxSize best = control->GetBestSize();
  // Controls the designer put beside the tabs move down into the page, as tall as their text (the
  // fitting rules instead move the whole page down, see PlaceControls).
  if (item.design.y < 0 && !kFitToToolkit) {
    item.design.y = 0;
    item.design.height = std::min(item.design.height, best.y);
  }
  if (spec.kind == ControlKind::kCombo) {
    item.design.height = kClosedComboHeight;
  }
  item.bestWidth = best.x;
  item.bestHeight = best.y;
  const bool editBox = spec.kind == ControlKind::kEdit || spec.kind == ControlKind::kDigits ||
                       spec.kind == ControlKind::kPassword;
  if (editBox) {
    // An edit box's best width is a generous default; it needs only room for its frame and text.
    const wxString sample = Utf8(spec.caption).empty() ? wxString("00") : Utf8(spec.caption);
    item.bestWidth = control->GetTextExtent(sample).x + 2 * control->GetCharWidth() + 12;
  }
  item.growWidth = spec.kind == ControlKind::kLabel || spec.kind == ControlKind::kButton ||
                   spec.kind == ControlKind::kCheck || spec.kind == ControlKind::kCombo || editBox;
  item.keepHeight = spec.kind == ControlKind::kList || spec.kind == ControlKind::kHidden;
  item.spanWidth = spec.kind == ControlKind::kList || spec.kind == ControlKind::kStatusBar;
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

wxSize PlaceControls(std::span<const ControlSpec> specs, int page, const ControlSet& controls,
                     wxSize designSize, wxPoint designOrigin) {
  std::vector<FitItem> items;
  std::vector<wxWindow*> windows;
  for (const ControlSpec& spec : specs) {
    if (spec.page != page || spec.kind == ControlKind::kHidden) {
      continue;
    }
    wxWindow* control = controls.Find(spec.name);
    items.push_back(FitItemOf(spec, control, designOrigin));
    windows.push_back(control);
  }
  std::vector<DesignRect> rects;
  wxSize needed = designSize;
  if (kFitToToolkit) {
    // Controls placed beside the tabs keep their own row at the top of the page.
    int top = 0;
    for (const FitItem& item : items) {
      top = std::min(top, item.design.y);
    }
    for (FitItem& item : items) {
      item.design.y -= top;
    }
    FitResult fit = FitLayout(items, designSize.x, designSize.y - top);
    rects = std::move(fit.rects);
    needed = wxSize(fit.width, fit.height);
  } else {
    for (const FitItem& item : items) {
      rects.push_back(item.design);
    }
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const DesignRect& r = rects[i];
    windows[i]->SetSize(r.x, r.y, r.width, r.height);
  }
  return needed;
}

}  // namespace jiema::ui
