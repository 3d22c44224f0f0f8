#pragma once

#include <optional>
#include <string_view>

#include "rental/rental_context.h"

namespace jiema {

// Counts above this rent so many numbers (and spend so much) that the user is asked first.
inline constexpr int kRentCountAskAbove = 50;
// The count boxes take at most this many digits.
inline constexpr int kRentCountDigits = 5;

// The count of a "取号" click, before anything is sent (window thread). A text that is not a whole
// number of at most kRentCountDigits digits is told to the user; a count above kRentCountAskAbove asks
// "将租用 N 个号码，确定继续吗？" and a No ends the click. Nothing when the click rents nothing.
std::optional<int> ConfirmRentCount(RentalContext& context, std::string_view countText);

}  // namespace jiema
