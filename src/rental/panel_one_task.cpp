#include "rental/panel_one_task.h"

#include <optional>
#include <string>

#include "models/channel_table.h"
#include "rental/catalogue_reader.h"
#include "rental/poll_loop.h"
#include "rental/release_retry.h"
#include "rental/rental_texts.h"
#include "rental/task_steps.h"
#include "service/number_replies.h"
#include "text/reply_text.h"

namespace jiema {
namespace {

using task_steps::Contains;

// What the task reads from panel one each time it needs it.
struct PanelOneChoice {
  std::string name;
  std::string price;
  std::optional<PanelOneProject> project;
  const Channel* channel = nullptr;
};

PanelOneChoice ReadChoice(RentalContext& context) {
  PanelOneModel& panel = context.models.one;
  PanelOneChoice choice;
  const std::string item = panel.project.SelectedText();
  choice.name = ProjectNameOfItem(item);
  choice.price = ProjectPriceOfItem(item);
  choice.project = context.catalogues.panelOne.ChosenEntry();
  choice.channel = ChannelAt(panel.platform.Selected());
  return choice;
}

// The project a poll or the time-out release names: the one chosen now, or, when the choice is gone
// (a search emptied the combo meanwhile), the one the number was rented for, so that it can still be
// polled and given back.
PanelOneChoice WithFallback(PanelOneChoice now, const PanelOneChoice& atRent) {
  if (!now.project) {
    now.project = atRent.project;
    now.name = atRent.name;
    now.price = atRent.price;
  }
  return now;
}

void RunCycle(RentalContext& context, bool specified) {
  PanelOneModel& panel = context.models.one;
  NumberListModel& list = panel.list;

  const PanelOneChoice atRent = ReadChoice(context);
  if (atRent.price.empty()) {
    context.ui.ShowMessage(JIEMA_TEXT("请搜索并选择对应的项目"));
    return;
  }

  const PanelOneProject project = atRent.project.value_or(PanelOneProject{});
  RentResult rent;
  RowHandle row;
  if (atRent.channel != nullptr) {
    row = task_steps::AppendWaitingRow(context, list);
    const int realCard = panel.realCard.Ticked() ? 1 : 0;
    const std::string phone = specified ? panel.specifiedPhone.Text() : std::string();
    const std::string reply = context.numbers
                                  .Send({.op = NumberOp::kGetPhone,
                                         .projectId = project.projectId,
                                         .phone = phone,
                                         .selector = atRent.channel->selector,
                                         .realCard = realCard,
                                         .phoneGiven = specified ? 1 : 0,
                                         .nameOrCountryCode = atRent.name,
                                         .countryId = project.countryId,
                                         .price = atRent.price})
                                  .text;
    rent = ReadRentResult(reply, atRent.channel->selector);
  } else {
    row = task_steps::AppendRow(context, list, "", "", "");
  }

  std::string phone;
  std::string orderId;
  if (!rent.succeeded) {
    phone = atRent.channel != nullptr ? task_steps::RentFailureText(rent) : std::string();
    if (!specified && Contains(phone, "500")) {
      phone = JIEMA_TEXT("服务器错误");
    }
  } else {
    phone = rent.phone;
    orderId = rent.orderId;
    list.SetCell(row, kColumnCarrier, rent.city);
    list.SetCell(row, kColumnOrderId, orderId);
  }
  list.SetCell(row, kColumnPhone, phone);
  list.SetCell(row, kColumnState, "");
  if (!IsAllDigits(phone)) {
    // A number this panel cannot poll would stay rented until the service expires it: give it back.
    if (atRent.channel != nullptr && rent.namesNumber) {
      context.releases.Release(
          {project.projectId, phone, atRent.channel->selector, ReleaseReason::kUnpollableRent});
    }
    return;
  }
  // After a stop the specified-number run keeps its row and ends at its first wait; a counted task that
  // began before the stop gives its number back instead.
  if (!task_steps::HoldRentedNumber(context, Panel::kOne, !specified, list, row, phone,
                                    RowRental{project.projectId, atRent.channel->selector})) {
    return;
  }

  const PollPlan plan{Panel::kOne, list, panel.status, task_steps::CountValue(panel.pollCount.Text()),
                      [&context, &atRent]() -> std::optional<NumberTarget> {
                        const PanelOneChoice now = WithFallback(ReadChoice(context), atRent);
                        if (now.channel == nullptr) {
                          return std::nullopt;
                        }
                        return NumberTarget{now.project.value_or(PanelOneProject{}).projectId,
                                            now.channel->selector, now.name, now.price};
                      }};
  PollUntilMessage(context, plan, row, phone, orderId);
}

}  // namespace

void RunPanelOneTask(RentalContext& context) {
  context.run.StartedTaskCount(Panel::kOne).fetch_add(1);
  if (context.threads.Closing()) {
    return;  // the window is closing: rent nothing more
  }
  if (context.run.StopFlag(Panel::kOne).load() == 1) {
    return;  // a release-all stopped the run before this task began (a closing pool runs what it holds)
  }
  RunCycle(context, false);
}

void SpecifiedNumberRun(RentalContext& context) {
  RunCycle(context, true);
}

}  // namespace jiema
