#include "tour_view.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "output.h"
#include "ui_driver.h"

extern char** environ;

namespace jiema::demo {
namespace {

// Wide enough for the list's SMS texts on a usual terminal; COLUMNS narrows or widens it.
int TableWidth() {
  const char* columns = std::getenv("COLUMNS");
  const int width = columns == nullptr ? 0 : std::atoi(columns);
  return width >= 40 ? width - 4 : 116;
}

std::string Indented(const std::string& lines, const std::string& indent) {
  std::string out;
  std::size_t start = 0;
  while (start < lines.size()) {
    const std::size_t end = lines.find('\n', start);
    const std::size_t stop = end == std::string::npos ? lines.size() : end + 1;
    out += indent + lines.substr(start, stop - start);
    start = stop;
  }
  return out;
}

// Runs a program with arguments (no shell); its exit code, -1 when it could not be started.
int RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The X window of a top-level window, 0 when there is none (not shown, not X11). Without a window
// manager the toolkit does not know where its windows are, so pictures are taken of the window by its
// id rather than of a part of the screen. The two toolkit functions are looked up in the running
// program, which saves the tour the toolkit's development files.
unsigned long XWindowOf(const wxWindow& window) {
  using WidgetWindow = void* (*)(void*);
  using WindowId = unsigned long (*)(void*);
  static const auto widgetWindow =
      reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  static const auto windowId = reinterpret_cast<WindowId>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
  if (widgetWindow == nullptr || windowId == nullptr || window.GetHandle() == nullptr) {
    return 0;
  }
  void* gdkWindow = widgetWindow(window.GetHandle());
  return gdkWindow == nullptr ? 0 : windowId(gdkWindow);
}

}  // namespace

std::string Text(const wxString& text) {
  return text.utf8_string();
}

void Say(const std::string& utf8) {
  cli::WriteOut(Indented(utf8.empty() || utf8.back() != '\n' ? utf8 + "\n" : utf8, "    "));
}

std::string ListTable(const ui::NumberListView& list) {
  std::vector<int> shown;
  std::vector<std::string> header;
  for (int column = 0; column < list.GetColumnCount(); ++column) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    list.GetColumn(column, item);
    if (item.GetWidth() > 1) {
      shown.push_back(column);
      header.push_back(Text(item.GetText()));
    }
  }
  std::vector<std::vector<std::string>> rows;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    std::vector<std::string> cells;
    for (const int column : shown) {
      cells.push_back(Text(list.CellText(row, column)));
    }
    rows.push_back(std::move(cells));
  }
  std::string table = cli::FormatTable(header, rows, TableWidth());
  return rows.empty() ? table + "(empty)\n" : table;
}

std::string StatusLine(const wxStatusBar& bar) {
  std::string line;
  for (int part = 0; part < bar.GetFieldsCount(); ++part) {
    line += (part == 0 ? "" : " | ") + Text(bar.GetStatusText(part));
  }
  return line;
}

bool WatchList(const ui::NumberListView& list, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
  std::string last;
  const auto start = std::chrono::steady_clock::now();
  const auto show = [&] {
    std::string table = ListTable(list);
    if (table != last) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      Say("list at +" + std::to_string(ms.count() / 1000) + "." + std::to_string(ms.count() % 1000 / 100) +
          " s:\n" + Indented(table, "  "));
      last = std::move(table);
    }
  };
  const bool held = ui::testing::PumpUntil(
      [&] {
        show();
        return done();
      },
      limit);
  return held;
}

Camera::Camera(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
}

bool Camera::Take(const wxWindow& window, const std::string& name) {
  // Let the toolkit draw what the last events changed before the picture is taken.
  ui::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(400));
  char number[16];
  std::snprintf(number, sizeof number, "%02d-", taken_ + 1);
  const std::filesystem::path file = folder_ / (number + name + ".png");
  const unsigned long id = XWindowOf(window);
  const int result = id == 0 ? -2 : RunProgram({"import", "-window", std::to_string(id), file.string()});
  if (result != 0) {
    if (!warned_) {
      Say(result == -2   ? "(no screenshot: the window has no X window)"
          : result == -1 ? "(no screenshot: ImageMagick's import is not installed)"
                         : "(no screenshot: ImageMagick's import failed)");
      warned_ = true;
    }
    return false;
  }
  ++taken_;
  Say("screenshot " + file.filename().string());
  return true;
}

}  // namespace jiema::demo
