#include "rental/panel_one_task.h"

#include <optional>
#include <string>

#include "rental/catalogue_reader.h"
#include "rental/channel_table.h"
#include "rental/rental_texts.h"
#include "rental/task_steps.h"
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

  std::string reply;
  if (atRent.channel != nullptr) {
    const PanelOneProject project = atRent.project.value_or(PanelOneProject{});
    const int realCard = panel.realCard.Ticked() ? 1 : 0;
    const std::string phone = specified ? panel.specifiedPhone.Text() : std::string();
    reply = context.numbers.GetPhone(project.projectId, atRent.channel->selector, realCard, specified ? 1 : 0,
                                     phone, atRent.name, atRent.price, project.countryId);
  }

  std::string phone;
  std::string orderId;
  std::string city;
  if (!Contains(reply, JIEMA_TEXT("成功"))) {
    phone = TextBetween(reply, "message\":\"", "\"");
    if (!specified && Contains(phone, "500")) {
      phone = JIEMA_TEXT("服务器错误");
    }
  } else {
    phone = task_steps::RentPiece(reply, 1);
    orderId = task_steps::RentPiece(reply, 2);
    city = task_steps::RentPiece(reply, 3);
  }

  const RowHandle row = task_steps::AppendRow(context, list, city, phone, orderId);
  if (!IsAllDigits(phone)) {
    return;
  }

  const int polls = task_steps::CountValue(panel.pollCount.Text());
  std::string held;
  for (int n = 1; n <= polls; ++n) {
    if (std::optional<std::string> command = task_steps::TakeRowCommand(context, list, row)) {
      held = std::move(*command);
      break;
    }
    if (!task_steps::WaitForNextPoll(context, list, row)) {
      return;
    }
    task_steps::WritePollState(list, row, n);
    const PanelOneChoice now = WithFallback(ReadChoice(context), atRent);
    if (now.channel == nullptr) {
      continue;
    }
    const std::string message =
        context.numbers.GetMessage(now.project.value_or(PanelOneProject{}).projectId, phone,
                                   now.channel->selector, orderId, now.name, now.price);
    if (Contains(message, JIEMA_TEXT("获取成功"))) {
      list.SetCell(row, kColumnCode, TextBetween(message, "code\":\"", "\""));
      held = TextBetween(message, "\",\"message\":\"", "\"");
      list.SetCell(row, kColumnSms, held);
      break;
    }
  }

  if (!held.empty() || !list.IsCurrentList(row)) {
    // An SMS or a hand command ended it, or a release-all has already given the number back.
    return;
  }
  const PanelOneChoice now = WithFallback(ReadChoice(context), atRent);
  if (now.channel == nullptr) {
    return;
  }
  list.SetCell(row, kColumnState, JIEMA_TEXT("已超时释放"));
  context.numbers.CancelPhone(now.project.value_or(PanelOneProject{}).projectId, phone,
                              now.channel->selector);
  task_steps::CountFailure(context, panel.status);
}

}  // namespace

void RunPanelOneTask(RentalContext& context) {
  context.run.startedTaskCount.fetch_add(1);
  if (context.threads.Closing()) {
    return;  // the window is closing: rent nothing more
  }
  RunCycle(context, false);
}

void SpecifiedNumberRun(RentalContext& context) {
  RunCycle(context, true);
}

}  // namespace jiema
