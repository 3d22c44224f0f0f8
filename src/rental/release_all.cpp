#include "rental/release_all.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace jiema {
namespace {

// How many releases of one release-all are under way at once. A list of at most this many numbers is
// released one after the other, in row order; a larger one would otherwise take a request time per row.
constexpr std::size_t kReleaseConcurrency = 8;

// The project a row's release names when the rent left none: the one chosen now.
std::string ChosenProjectId(RentalContext& context, Panel panel) {
  if (panel == Panel::kTwo) {
    return context.catalogues.panelTwo.ChosenEntry().value_or(PanelTwoProject{}).projectId;
  }
  return context.catalogues.panelOne.ChosenEntry().value_or(PanelOneProject{}).projectId;
}

// The numbers the deleted rows still held, each named with the project and platform it was rented
// under: rows of failed rents, rows still waiting for their rent's reply and numbers already given back
// hold none.
std::vector<ReleaseOrder> OrdersOf(RentalContext& context, Panel panel,
                                   const std::vector<NumberListModel::Row>& rows, ReleaseReason reason) {
  std::vector<ReleaseOrder> orders;
  for (const NumberListModel::Row& row : rows) {
    const std::string& phone = row.cells[kColumnPhone];
    if (!row.rental || phone.empty()) {
      continue;
    }
    std::string projectId = row.rental->projectId;
    if (projectId.empty()) {
      projectId = ChosenProjectId(context, panel);
    }
    orders.push_back({std::move(projectId), phone, row.rental->selector, reason});
  }
  return orders;
}

void SendReleases(RentalContext& context, const std::vector<ReleaseOrder>& orders,
                  ReleaseProgress* progress) {
  if (progress != nullptr) {
    progress->SetTotal(static_cast<int>(orders.size()));
  }
  std::atomic<std::size_t> next{0};
  const auto send = [&context, &orders, &next, progress] {
    for (std::size_t i = next.fetch_add(1); i < orders.size(); i = next.fetch_add(1)) {
      context.releases.Release(orders[i]);
      if (progress != nullptr) {
        progress->CountOne();
      }
    }
  };
  std::vector<std::thread> helpers;
  if (orders.size() > kReleaseConcurrency) {
    for (std::size_t i = 1; i < kReleaseConcurrency; ++i) {
      try {
        helpers.emplace_back(send);
      } catch (const std::system_error&) {
        break;  // no thread to spare: fewer senders do the same work
      }
    }
  }
  send();
  for (std::thread& helper : helpers) {
    helper.join();
  }
}

}  // namespace

void ReleaseAllRows(RentalContext& context, Panel panel, ReleaseReason reason, ReleaseProgress* progress) {
  NumberListModel& list = ListOf(context.models, panel);
  context.run.StopFlag(panel).store(1);
  const std::uint64_t emptied = list.ListId();
  // The rows go in one step with the rentals they hold: a task whose rent or time-out comes later finds
  // its row gone and its number already in this release (or gives back itself what this one missed).
  const std::vector<NumberListModel::Row> deleted = list.DeleteAll();
  context.run.pendingRowCommand.Forget(emptied);
  SendReleases(context, OrdersOf(context, panel, deleted, reason), progress);
}

}  // namespace jiema
