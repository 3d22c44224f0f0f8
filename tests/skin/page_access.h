#pragma once

#include <string>

namespace jiema::testing {

// The access of the page at `address` as "rwx" letters ("r-x", "rw-", "r--"; "?" when unknown).
std::string PageAccessAt(const void* address);

}  // namespace jiema::testing
