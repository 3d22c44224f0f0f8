#pragma once

#include <cstdint>

#include "rental/rental_context.h"

namespace jiema {

// The row a blacklist or release acts on, taken when the user chose the command: its list's identity,
// the focused row (whose task is told) and the first selected one (whose number is named).
struct RowPick {
  Panel panel = Panel::kOne;
  std::uint64_t list = 0;
  int current = -1;
  int first = -1;

  bool operator==(const RowPick&) const = default;
};
RowPick PickRow(const RentalContext& context, Panel panel);
// Blacklists or releases the picked row; nothing once its list has been emptied.
void RunRowCommand(RentalContext& context, const RowPick& row, bool blacklist);

}  // namespace jiema
