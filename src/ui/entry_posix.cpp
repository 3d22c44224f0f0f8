// The program's entry point on Linux. "--version" is answered before the toolkit starts, so that it
// works without a display.
#include <cstdio>
#include <string>
#include <string_view>

#include <wx/app.h>

#include "product_version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    const std::string line = "jiema " + std::string(jiema::kProductVersion) + "\n";
    return std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
  }
  wxDISABLE_DEBUG_SUPPORT();
  return wxEntry(argc, argv);
}
