/*
 * Asks VirtualQuery about the page at an address and turns its protection into the three letters
 * the tests compare, with "?" for any value not listed.
 */
#include <windows.h>

#include "page_access.h"

namespace jiema::testing {

std::string PageAccessAt(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(address, &info, sizeof info) == 0) {
    return "?";
  }
  switch (info.Protect) {
    case PAGE_READONLY:
      return "r--";
    case PAGE_READWRITE:
      return "rw-";
    case PAGE_EXECUTE_READ:
      return "r-x";
    case PAGE_EXECUTE_READWRITE:
      return "rwx";
    case PAGE_NOACCESS:
      return "---";
    default:
      return "?";
  }
}

}  // namespace jiema::testing
