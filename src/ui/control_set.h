#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include <wx/gdicmn.h>
#include <wx/window.h>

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

// Places the controls of `page` in an area designed as `designSize`, whose origin lies `designOrigin`
// into the designed coordinates. On Windows the designed rectangles hold; elsewhere the layout rules
// make room for the toolkit's larger controls. Returns the size the area needs.
wxSize PlaceControls(std::span<const ControlSpec> specs, int page, const ControlSet& controls,
                     wxSize designSize, wxPoint designOrigin);

}  // namespace jiema::ui
