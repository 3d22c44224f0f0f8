#include "window/rent_count.h"

#include <string>

#include "rental/rental_texts.h"
#include "rental/task_steps.h"
#include "text/reply_text.h"

namespace jiema {

std::optional<int> ConfirmRentCount(RentalContext& context, std::string_view countText) {
  if (countText.empty() || countText.size() > static_cast<std::size_t>(kRentCountDigits) ||
      !IsAllDigits(countText)) {
    context.ui.ShowMessage(JIEMA_TEXT("取号数量必须是 1 到 5 位的数字。"));
    return std::nullopt;
  }
  const int count = task_steps::CountValue(countText);
  if (count > kRentCountAskAbove && !context.ui.Confirm(JIEMA_TEXT("将租用 ") + std::to_string(count) +
                                                        JIEMA_TEXT(" 个号码，确定继续吗？"))) {
    return std::nullopt;
  }
  return count;
}

}  // namespace jiema
