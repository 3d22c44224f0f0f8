#pragma once

#include <cstdint>

#include "rental/rental_context.h"

namespace jiema {

// The panel whose list the pop-up menu commands act on: panel one on the first tab, panel two on any
// other tab.
Panel CurrentListPanel(const RentalContext& context);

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

// Pop-up menu "功能" and the buttons, all on the window thread. The copy commands always set the
// clipboard (empty when no row is current) and write their state text only when a row is current.
void CopyPhone(RentalContext& context);            // "复制手机号": no state text
void CopyCode(RentalContext& context);             // "复制验证码"
void CopySmsText(RentalContext& context);          // "复制短信全文本"
void BlacklistCurrentRow(RentalContext& context);  // "拉黑手机号" on the current list
void ReleaseCurrentRow(RentalContext& context);    // "释放手机号" on the current list
void OnPanelOneListDoubleClick(RentalContext& context);
// Buttons "拉黑" of each panel.
void BlacklistRow(RentalContext& context, Panel panel);

}  // namespace jiema
