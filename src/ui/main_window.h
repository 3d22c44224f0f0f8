#pragma once

#include <functional>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/statusbr.h>

#include "ui/control_set.h"
#include "ui/number_list_view.h"

namespace jiema::ui {

// MainWindow: the tab control "高级选择夹2" with its three pages and every control of the layout
// table, the hidden "编辑框1" and the pop-up menu "功能". It only draws; MainBinding wires it.
class MainWindow : public wxFrame {
 public:
  // `supportHandle` completes the caption "telegram客服：".
  explicit MainWindow(const wxString& supportHandle);

  const ControlSet& controls() const { return controls_; }
  wxNotebook* tabs() const { return tabs_; }
  NumberListView* panelOneList() const;
  NumberListView* panelTwoList() const;
  wxStatusBar* panelOneStatus() const;
  wxStatusBar* panelTwoStatus() const;

  // A code arrived: when the window is not the active one it asks for the user's attention (the
  // taskbar flashes) and, with the sound on, plays the system's notification sound.
  void CodeArrived();
  void SetCodeSound(bool on) { codeSound_ = on; }
  // How it tells whether it is active and asks for attention (the program's port decides).
  void SetAttention(std::function<bool(wxTopLevelWindow&)> isActive,
                    std::function<void(wxTopLevelWindow&, bool)> ask) {
    isActive_ = std::move(isActive);
    askAttention_ = std::move(ask);
  }

  // The choice boxes' items changed (a search loaded them): each box widens to its longest item, and
  // the window grows when the pages need more room, as far as the screen allows.
  void FitToChoices();

  // The size at which every page shows all its controls without scrolling (the designed size at least).
  wxSize FittedSize() const { return FittedSize(PagesNeed()); }

  // The pop-up menu "功能" (its name is not shown when it pops up); its items carry the ids FirstMenuId() + 0
  // … + 4 in the table's order.
  wxMenu* popupMenu() { return &menu_; }
  static int FirstMenuId() { return kFirstMenuId; }

 private:
  static constexpr int kFirstMenuId = wxID_HIGHEST + 100;

  // The window can be made as small as this: the tab row and a few controls; its pages scroll.
  static constexpr int kLeastWidth = 320;
  static constexpr int kLeastHeight = 200;

  // The room every page needs, and the window's size around pages of `pageSize` (the designed size
  // at least).
  wxSize PagesNeed() const;
  wxSize FittedSize(wxSize pageSize) const;
  // The work area of the screen the window is on; `size` no larger than it; the window moved as far
  // as it must to lie wholly in it.
  wxRect ScreenArea() const;
  wxSize OnTheScreen(wxSize size) const;
  void KeepOnTheScreen();
  // Places the controls of `page` at its size and scroll position; its scroll range is what they need.
  void PlacePage(std::size_t page);
  // Places them where its scroll position puts them.
  void PlaceAtScroll(std::size_t page);

  ControlSet controls_;
  std::vector<PlacedControls> placed_;  // per page
  std::vector<wxScrolledWindow*> pages_;
  wxNotebook* tabs_ = nullptr;
  wxMenu menu_;
  wxSize aroundPages_;  // the window's size beyond its pages' (frame, tab row, margins)
  bool codeSound_ = false;
  std::function<bool(wxTopLevelWindow&)> isActive_;
  std::function<void(wxTopLevelWindow&, bool)> askAttention_;
};

}  // namespace jiema::ui
