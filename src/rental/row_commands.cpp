#include "rental/row_commands.h"

#include <optional>
#include <string>

#include "models/channel_table.h"
#include "rental/release_retry.h"
#include "rental/rental_texts.h"
#include "rental/task_steps.h"

namespace jiema {

RowPick PickRow(const RentalContext& context, Panel panel) {
  const NumberListModel& list = ListOf(context.models, panel);
  return {panel, list.ListId(), list.CurrentRow(), list.FirstSelectedRow()};
}

// The blacklist and release commands: hand the command to the row's task, then send the request.
void RunRowCommand(RentalContext& context, const RowPick& row, bool blacklist) {
  NumberListModel& list = ListOf(context.models, row.panel);
  if (list.ListId() != row.list) {
    return;  // the list was emptied since the row was picked: its task and number are gone
  }
  const int rowNumber =
      row.current >= 0 ? task_steps::CountValue(list.Cell(row.current, kColumnRowNumber)) : 0;
  context.run.pendingRowCommand.Set(
      row.list, rowNumber, blacklist ? JIEMA_TEXT("拉黑手机号子程序") : JIEMA_TEXT("释放手机号子程序"));
  StatusBarModel& status = StatusOf(context.models, row.panel);
  if (row.first < 0) {
    // No number to name in a request.
    status.SetPart(kStatusState, blacklist ? JIEMA_TEXT("当前状态：请先选中要拉黑的号码")
                                           : JIEMA_TEXT("当前状态：请先选中要释放的号码"));
    return;
  }
  const std::string phone = list.Cell(row.first, kColumnPhone);
  std::string projectId;
  int selector = kPanelTwoSelector;
  // A number still rented goes back under the project and platform it was rented under, whatever the
  // panel shows now; the row then holds it no more, so no time-out or release-all sends it again.
  const std::optional<RowRental> rental = list.TakeRental(RowHandle{row.list, row.first});
  if (rental && !rental->projectId.empty()) {
    projectId = rental->projectId;
    selector = rental->selector;
  } else if (rental && row.panel == Panel::kOne) {
    projectId = context.catalogues.panelOne.ChosenEntry().value_or(PanelOneProject{}).projectId;
    selector = rental->selector;
  } else if (row.panel == Panel::kOne) {
    projectId = context.catalogues.panelOne.ChosenEntry().value_or(PanelOneProject{}).projectId;
    const Channel* channel = ChannelAt(context.models.one.platform.Selected());
    if (channel == nullptr) {
      status.SetPart(kStatusState, JIEMA_TEXT("当前状态：未选择平台，号码未发送"));
      return;
    }
    selector = channel->selector;
  } else {
    projectId = context.catalogues.panelTwo.ChosenEntry().value_or(PanelTwoProject{}).projectId;
  }
  context.releases.Release({projectId, phone, selector, ReleaseReason::kRowCommand, blacklist});
  status.SetPart(kStatusState, (blacklist ? JIEMA_TEXT("当前状态：拉黑请求已发送 ")
                                          : JIEMA_TEXT("当前状态：释放请求已发送 ")) +
                                   phone);
}

}  // namespace jiema
