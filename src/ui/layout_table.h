#pragma once

#include <array>
#include <span>

// The windows are described by tables: one row per control with its kind, name, caption (or initial
// text, or the items of a combo box separated by '\n') and its designed rectangle. The window code
// walks the table; nothing is placed by hand.
namespace jiema::ui {

enum class ControlKind {
  kLabel,     // a fixed text
  kNote,      // a fixed text of several lines, wrapped to its width
  kEdit,      // a plain edit box
  kDigits,    // an edit box that takes whole numbers only
  kPassword,  // an edit box whose input is shown as "*"
  kButton,
  kCheck,      // a check box; a non-empty `state` ticks it
  kCombo,      // a drop-down list
  kList,       // a seven-column number list
  kStatusBar,  // a five-part status bar
  kHidden,     // an edit box that exists but is never shown
  kSpare,      // an edit box kept from the design that nothing reads: shown, never given the focus
};

struct DesignRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where a control lives: a page of the main window's tab control, or the window itself.
inline constexpr int kOnWindow = -1;

struct ControlSpec {
  ControlKind kind;
  const char* name;     // the control's name (UTF-8), as the logic addresses it
  const char* caption;  // caption, initial text or combo items (UTF-8)
  DesignRect rect;
  int page = kOnWindow;
  // kCheck: non-empty means ticked at start; kButton: kMouseOnly for a button only the mouse presses;
  // edit boxes: the text the box shows whole at least (its initial text when empty).
  const char* state = "";
};

// The state of a button that gives numbers up: never focused, never pressed by Enter or Space.
inline constexpr const char* kMouseOnly = "mouse";

struct WindowSpec {
  const char* name;
  const char* caption;
  DesignRect rect;  // place on the screen and outer size
  std::span<const ControlSpec> controls;
  const char* mainButton = nullptr;  // the button that Enter presses (dialogs)
};

struct ListColumnSpec {
  const char* title;
  int width;  // designed; a column designed 1 px wide stays hidden
  int align;  // -1 left, 0 centre, 1 right
  // The widest content the column shows whole at the default size (its title too).
  const char* sample = "";
  bool fill = false;  // takes the width that the other columns leave
};

struct StatusBarSpec {
  const char* name;
  std::array<int, 5> widths;
  // The longest texts each part shows whole at the default size.
  std::array<const char*, 5> samples;
};

// The main window: its tab control and pages, controls, list columns, status-bar widths and the
// pop-up menu "功能".
struct MainWindowSpec {
  WindowSpec window;
  const char* tabControlName;
  DesignRect tabControl;
  std::span<const char* const> pages;
  std::span<const ListColumnSpec> listColumns;
  std::span<const StatusBarSpec> statusBars;
  const char* menuTitle;
  std::span<const char* const> menuItems;
};

const MainWindowSpec& MainWindowLayout();
const WindowSpec& LoginWindowLayout();
const WindowSpec& RegisterWindowLayout();

// The tab control's designed coordinates include its row of tabs: the page area starts this far
// below its top, and the few controls placed higher sit beside the tabs.
inline constexpr int kTabRowHeight = 24;

}  // namespace jiema::ui
