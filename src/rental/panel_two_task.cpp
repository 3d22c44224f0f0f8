#include "rental/panel_two_task.h"

#include <optional>
#include <string>

#include "models/channel_table.h"
#include "rental/catalogue_reader.h"
#include "rental/poll_loop.h"
#include "rental/release_retry.h"
#include "rental/rental_texts.h"
#include "rental/task_steps.h"
#include "service/number_replies.h"

namespace jiema {
namespace {

using task_steps::Contains;

// The project id chosen now; the rent's one when the choice is gone meanwhile.
std::string ProjectIdNow(RentalContext& context, const std::string& atRent) {
  std::optional<PanelTwoProject> project = context.catalogues.panelTwo.ChosenEntry();
  return project ? project->projectId : atRent;
}

}  // namespace

void PanelTwoTask(RentalContext& context) {
  PanelTwoModel& panel = context.models.two;
  NumberListModel& list = panel.list;
  context.run.StartedTaskCount(Panel::kTwo).fetch_add(1);
  if (context.threads.Closing()) {
    return;  // the window is closing: rent nothing more
  }
  if (context.run.StopFlag(Panel::kTwo).load() == 1) {
    return;  // the panel's release-all came before this task began: its number would be left rented
  }

  std::string projectId;
  std::string phone;
  std::string orderId;
  bool rented = false;
  RowHandle row;
  if (context.models.tab.Current() == kTabPanelTwo) {
    const std::string price = ProjectPriceOfItem(panel.project.SelectedText());
    projectId = context.catalogues.panelTwo.ChosenEntry().value_or(PanelTwoProject{}).projectId;
    // Item 0 is the random country and has no entry: its code is empty.
    const std::string countryCode = context.catalogues.countries.ChosenEntry().value_or(CountryEntry{}).code;
    row = task_steps::AppendWaitingRow(context, list);
    const std::string reply = context.numbers
                                  .Send({.op = NumberOp::kGetPhone,
                                         .projectId = projectId,
                                         .selector = kPanelTwoSelector,
                                         .nameOrCountryCode = countryCode,
                                         .price = price})
                                  .text;
    const RentResult rent = ReadRentResult(reply, kPanelTwoSelector);
    if (!rent.succeeded) {
      phone = task_steps::RentFailureText(rent);
    } else {
      phone = rent.phone;
      orderId = rent.orderId;
      rented = rent.namesNumber;
      list.SetCell(row, kColumnOrderId, orderId);
    }
    list.SetCell(row, kColumnPhone, phone);
    list.SetCell(row, kColumnState, "");
  } else {
    row = task_steps::AppendRow(context, list, "", "", "");
  }

  // Numbers of this platform come with a leading "+"; failure texts and empty rows end here.
  if (!Contains(phone, "+")) {
    // A rented number without it would stay rented until the service expires it: give it back.
    if (rented) {
      context.releases.Release({projectId, phone, kPanelTwoSelector, ReleaseReason::kUnpollableRent});
    }
    return;
  }
  if (!task_steps::HoldRentedNumber(context, Panel::kTwo, true, list, row, phone,
                                    RowRental{projectId, kPanelTwoSelector})) {
    return;
  }

  const PollPlan plan{Panel::kTwo, list, panel.status, task_steps::CountValue(panel.pollCount.Text()),
                      [&context, &projectId]() -> std::optional<NumberTarget> {
                        return NumberTarget{ProjectIdNow(context, projectId), kPanelTwoSelector, "", ""};
                      }};
  PollUntilMessage(context, plan, row, phone, orderId);
}

void StartPanelTwoTasks(RentalContext& context, int wanted) {
  context.run.StopFlag(Panel::kTwo).store(0);
  task_steps::BeginRunUnit(context, Panel::kTwo);
  const task_steps::RunUnitEnd startsEnd(context, Panel::kTwo);
  for (int started = 0; started < wanted; ++started) {
    if (context.run.StopFlag(Panel::kTwo).load() == 1) {
      return;  // the panel's release-all came while the tasks were being started
    }
    task_steps::BeginRunUnit(context, Panel::kTwo);
    if (!context.threads.Start([&context] {
          const task_steps::RunUnitEnd taskEnds(context, Panel::kTwo);
          PanelTwoTask(context);
        })) {
      task_steps::EndRunUnit(context, Panel::kTwo, true);
      // The tasks already started keep running; the rest of the count is not started.
      context.ui.ShowMessage(JIEMA_TEXT("系统无法再创建线程：取号数量 ") + std::to_string(wanted) +
                             JIEMA_TEXT(" 中只启动了 ") + std::to_string(started) +
                             JIEMA_TEXT(" 个，请减少取号数量。"));
      return;
    }
  }
}

}  // namespace jiema
