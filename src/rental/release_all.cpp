#include "rental/release_all.h"

#include <cstdint>
#include <string>
#include <vector>

#include "rental/channel_table.h"
#include "rental/panel_one_run.h"

namespace jiema {
namespace {

// The request for one row, with the project and platform chosen now. Nothing is sent when no platform
// is chosen (panel one).
void ReleaseRow(RentalContext& context, Panel panel, const std::string& phone, ReleaseReason reason) {
  if (panel == Panel::kTwo) {
    const std::string projectId =
        context.catalogues.panelTwo.ChosenEntry().value_or(PanelTwoProject{}).projectId;
    context.releases.Release({projectId, phone, kPanelTwoSelector, reason});
    return;
  }
  const std::string projectId =
      context.catalogues.panelOne.ChosenEntry().value_or(PanelOneProject{}).projectId;
  if (const Channel* channel = ChannelAt(context.models.one.platform.Selected())) {
    context.releases.Release({projectId, phone, channel->selector, reason});
  }
}

}  // namespace

void ReleaseAllRows(RentalContext& context, Panel panel, ReleaseReason reason) {
  NumberListModel& list = panel == Panel::kOne ? context.models.one.list : context.models.two.list;
  const std::uint64_t emptied = list.ListId();
  const int rows = list.RowCount();
  for (int i = 0; i < rows; ++i) {
    ReleaseRow(context, panel, list.Cell(i, kColumnPhone), reason);
    context.run.stopFlag.store(1);
  }
  // Tasks may have appended rows while the loop ran; they are deleted too, so they are released too.
  const std::vector<NumberListModel::Row> deleted = list.DeleteAll();
  context.run.pendingRowCommand.Forget(emptied);
  for (std::size_t i = static_cast<std::size_t>(rows); i < deleted.size(); ++i) {
    ReleaseRow(context, panel, deleted[i].cells[kColumnPhone], reason);
    context.run.stopFlag.store(1);
  }
}

void OnReleaseAll(RentalContext& context, Panel panel) {
  if (!context.threads.Start([&context] { StopPanelOnePool(context); })) {
    // No thread to spare: stop the pool from here rather than leave the tasks polling.
    StopPanelOnePool(context);
  }
  ReleaseAllRows(context, panel);
}

}  // namespace jiema
