#pragma once

#include "rental/rental_context.h"

// The main window's handlers: what a click, a tab change or a command of the main window does, without
// the window. The GUI binds its controls to them, jiema-cli and the tests call them as the user would;
// each one reads the panel models and hands the work to the rental engine.
namespace jiema {

// The tab control's change event: records the new tab and, when panel two is opened with no project
// loaded yet, starts both panel-two searches on threads of their own. Returns at once.
void OnTabChanged(RentalContext& context, int newTab);

// The card-type check boxes of panel one: each click first toggles the box, then unticks the other.
void OnRealCardClicked(RentalContext& context);
void OnVirtualCardClicked(RentalContext& context);

// The "全部释放" buttons: panel one's also stops (and closes) its pool on a plain thread; then the
// panel's list is released. Each stops only its own panel's tasks.
void OnReleaseAll(RentalContext& context, Panel panel);

// Button "取号" of panel one: nothing unless ConfirmRentCount lets the count through (the pool's count
// too), then StartPanelOneRun.
void OnPanelOneGetNumbers(RentalContext& context);

// Button "取号" of panel two: the count of "编辑框线程1" as ConfirmRentCount lets it through, then
// StartPanelTwoTasks.
void OnPanelTwoGetNumbers(RentalContext& context);

// The panel whose list the pop-up menu commands act on: panel one on the first tab, panel two on any
// other tab.
Panel CurrentListPanel(const RentalContext& context);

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
