#include "window/main_window_handlers.h"

#include <string>

#include "models/panel_models.h"
#include "rental/catalogue_reader.h"
#include "rental/catalogue_search.h"
#include "rental/panel_one_run.h"
#include "rental/release_all.h"

namespace jiema {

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

}  // namespace jiema
