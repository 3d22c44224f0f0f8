#include "window/main_window_handlers.h"

#include <string>

#include "models/panel_models.h"
#include "rental/catalogue_reader.h"
#include "rental/catalogue_search.h"
#include "rental/panel_one_run.h"
#include "rental/panel_two_task.h"
#include "rental/release_all.h"
#include "rental/rental_texts.h"
#include "rental/row_commands.h"
#include "window/rent_count.h"

namespace jiema {
namespace {

void CopyColumn(RentalContext& context, Panel panel, int column, const std::string* stateText) {
  const NumberListModel& list = ListOf(context.models, panel);
  const int current = list.CurrentRow();
  context.ui.SetClipboard(current >= 0 ? list.Cell(current, column) : std::string());
  if (current >= 0 && stateText != nullptr) {
    StatusOf(context.models, panel).SetPart(kStatusState, *stateText);
  }
}

void RowCommand(RentalContext& context, Panel panel, bool blacklist) {
  RunRowCommand(context, PickRow(context, panel), blacklist);
}

}  // namespace

void OnTabChanged(RentalContext& context, int newTab) {
  context.models.tab.SetCurrent(newTab);
  if (newTab != kTabPanelTwo) {
    return;
  }
  const std::string price = ProjectPriceOfItem(context.models.two.project.SelectedText());
  if (!price.empty()) {
    return;
  }
  // A refused thread only means that search does not run now; the user can still click "搜索".
  context.threads.Start([&context] { PanelTwoProjectSearch(context); });
  context.threads.Start([&context] { CountrySearch(context); });
}

void OnRealCardClicked(RentalContext& context) {
  PanelOneModel& panel = context.models.one;
  panel.realCard.SetTicked(!panel.realCard.Ticked());
  panel.virtualCard.SetTicked(false);
}

void OnVirtualCardClicked(RentalContext& context) {
  PanelOneModel& panel = context.models.one;
  panel.virtualCard.SetTicked(!panel.virtualCard.Ticked());
  panel.realCard.SetTicked(false);
}

void OnReleaseAll(RentalContext& context, Panel panel) {
  if (panel == Panel::kOne && !context.threads.Start([&context] { StopPanelOnePool(context); })) {
    // No thread to spare: stop the pool from here rather than leave the tasks polling.
    StopPanelOnePool(context);
  }
  ReleaseAllRows(context, panel);
}

void OnPanelOneGetNumbers(RentalContext& context) {
  if (ConfirmRentCount(context, context.models.one.count.Text())) {
    StartPanelOneRun(context);
  }
}

void OnPanelTwoGetNumbers(RentalContext& context) {
  if (const std::optional<int> wanted = ConfirmRentCount(context, context.models.two.count.Text())) {
    StartPanelTwoTasks(context, *wanted);
  }
}

Panel CurrentListPanel(const RentalContext& context) {
  return context.models.tab.Current() == kTabPanelOne ? Panel::kOne : Panel::kTwo;
}

void CopyPhone(RentalContext& context) {
  CopyColumn(context, CurrentListPanel(context), kColumnPhone, nullptr);
}

void CopyCode(RentalContext& context) {
  CopyColumn(context, CurrentListPanel(context), kColumnCode, &JIEMA_TEXT("当前状态：验证码复制成功"));
}

void CopySmsText(RentalContext& context) {
  CopyColumn(context, CurrentListPanel(context), kColumnSms, &JIEMA_TEXT("当前状态：短信文本复制成功"));
}

void OnPanelOneListDoubleClick(RentalContext& context) {
  CopyColumn(context, Panel::kOne, kColumnPhone, &JIEMA_TEXT("当前状态：手机号复制成功"));
}

void BlacklistCurrentRow(RentalContext& context) {
  RowCommand(context, CurrentListPanel(context), true);
}

void ReleaseCurrentRow(RentalContext& context) {
  RowCommand(context, CurrentListPanel(context), false);
}

void BlacklistRow(RentalContext& context, Panel panel) {
  RowCommand(context, panel, true);
}

}  // namespace jiema
