/*
 * Finds the line of /proc/self/maps whose address range holds the given address and gives its
 * permission letters, or "?" when no range does.
 */
#include <cstdint>
#include <fstream>
#include <sstream>

#include "page_access.h"

namespace jiema::testing {

std::string PageAccessAt(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range;
    std::string perms;
    fields >> range >> perms;
    const auto dash = range.find('-');
    const std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
    const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (at >= start && at < end) {
      // The fourth letter, private or shared, is left out.
      return perms.substr(0, 3);
    }
  }
  return "?";
}

}  // namespace jiema::testing
