#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/window.h>

#include "ui/layout_rules.h"
#include "ui/layout_table.h"

namespace jiema::ui {

// The controls of one window by name, as the layout table made them.
class ControlSet {
 public:
  void Add(std::string_view name, wxWindow* control) { controls_[std::string(name)] = control; }

  wxWindow* Find(std::string_view name) const {
    const auto found = controls_.find(std::string(name));
    return found == controls_.end() ? nullptr : found->second;
  }

  template <typename Control>
  Control* Get(std::string_view name) const {
    return dynamic_cast<Control*>(Find(name));
  }

 private:
  std::map<std::string, wxWindow*, std::less<>> controls_;
};

struct ListAndBarSpecs {
  std::span<const ListColumnSpec> columns;
  std::span<const StatusBarSpec> statusBars;
};

// Makes the controls of `specs` that live on `page` as children of `parent`, with their names,
// captions, initial texts and items, and records them in `controls`.
void CreateControls(wxWindow* parent, std::span<const ControlSpec> specs, int page,
                    const ListAndBarSpecs& extra, ControlSet& controls);

// The controls of one area, fitted to the text they show in the font in use: grown controls push the
// ones after them right and the rows below them down, never overlapping (see FitLayout).
class PlacedControls {
 public:
  // The area the fitted controls need: the default and the least size of their window.
  wxSize needed() const { return {fit_.width, fit_.height}; }

  // Places the controls in an area of `area` (at least needed()) whose top-left corner lies at
  // `origin` in their window (a scrolled one's scroll position): lists and status bars widen with it,
  // the list takes the extra height and what lies below it moves down.
  void Stretch(wxSize area, wxPoint origin = wxPoint(0, 0));

  // The choice boxes' items changed: each takes the width its longest item needs (at most
  // `maxChoiceWidth`, never less than designed) and the controls are fitted anew. True when the fitted
  // layout changed; the caller places them (Stretch) in an area of at least needed().
  bool RefitChoices(int maxChoiceWidth);

 private:
  friend PlacedControls PlaceControls(std::span<const ControlSpec>, int, const ControlSet&, wxSize, wxPoint,
                                      const ListAndBarSpecs&);
  std::vector<FitItem> items_;
  std::vector<wxWindow*> windows_;
  wxSize designArea_;
  FitResult fit_;
};

// Places the controls of `page` in an area designed as `designSize`, whose origin lies `designOrigin`
// into the designed coordinates, at their fitted size.
PlacedControls PlaceControls(std::span<const ControlSpec> specs, int page, const ControlSet& controls,
                             wxSize designSize, wxPoint designOrigin, const ListAndBarSpecs& extra);

}  // namespace jiema::ui
