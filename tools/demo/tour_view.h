#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <wx/statusbr.h>
#include <wx/window.h>

#include "ui/number_list_view.h"

// What the tour tells the person in the terminal: the windows' contents as text, and pictures of
// them.
namespace jiema::demo {

// A control's text as UTF-8.
std::string Text(const wxString& text);

// Printed lines, indented under the step they belong to.
void Say(const std::string& utf8);

// The number list as the window shows it, in jiema-cli's table format: the visible columns (the
// hidden ones are one pixel wide or less), one line per row; "(empty)" when there are no rows.
std::string ListTable(const ui::NumberListView& list);

// A status bar's parts, as "part | part | ...".
std::string StatusLine(const wxStatusBar& bar);

// Waits (processing the window's events) until `done` holds or `limit` passes, printing the list
// each time what it shows changes. True when `done` held.
bool WatchList(const ui::NumberListView& list, const std::function<bool()>& done,
               std::chrono::milliseconds limit);

// Pictures of a window, numbered in the order they are taken, in one folder.
class Camera {
 public:
  explicit Camera(std::filesystem::path folder);
  const std::filesystem::path& folder() const { return folder_; }
  // Writes "<NN>-<name>.png" of the window as it is on the screen; prints its name. False (and a
  // note, once) when no picture could be taken.
  bool Take(const wxWindow& window, const std::string& name);
  int taken() const { return taken_; }

 private:
  std::filesystem::path folder_;
  int taken_ = 0;
  bool warned_ = false;
};

}  // namespace jiema::demo
