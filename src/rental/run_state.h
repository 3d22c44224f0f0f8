#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace jiema {

// The two number panels: "短信接收一" (the counted runs and the specified-number run) and "短信接收二".
enum class Panel { kOne, kTwo };

// The index of a panel's entry in the per-panel arrays.
constexpr std::size_t PanelIndex(Panel panel) {
  return panel == Panel::kOne ? 0 : 1;
}

// The records through which a blacklist or release command given on a row tells that row's polling
// task that its number has been dealt with by hand.
//
// A record names the list the row belongs to (each list identity is unique in the process and changes
// when the list is emptied) and the row number, so a command reaches only the task of the row it was
// issued on: never the other panel's row with the same number, never a later row of a new list. Each
// row keeps its own record, so commands on several rows within one poll wait all reach their tasks.
class PendingRowCommand {
 public:
  // Records `command` for the row; a later command on the same row replaces it. Row number 0 (no row
  // was current) records nothing.
  void Set(std::uint64_t list, std::int32_t rowNumber, std::string command);

  // When a command is pending for exactly this row of this list: removes it and returns it. Otherwise
  // returns nothing and changes nothing.
  std::optional<std::string> Take(std::uint64_t list, std::int32_t rowNumber);

  // Drops the commands on the rows of an emptied list: no task takes them any more.
  void Forget(std::uint64_t list);

  // How many commands wait to be taken.
  std::size_t PendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::uint64_t, std::int32_t>, std::string> pending_;
};

// The run state of both panels' runs, the specified-number run and the release commands.
struct RunState {
  // 1 asks every polling task of that panel to end at its next check. Each panel has its own: a
  // release-all or a stop on one panel must not end the other panel's tasks, which would leave their
  // numbers rented with nothing left to poll or release them.
  std::array<std::atomic<std::int32_t>, 2> stopFlags{};
  // Tasks of each panel started since the panel-one monitor last reset them: the monitor counts only its
  // own panel's, so that panel two's tasks started meanwhile never end its run short.
  std::array<std::atomic<std::int32_t>, 2> startedTaskCounts{};
  // Numbers released because no SMS came.
  std::atomic<std::int32_t> failureCount{0};
  // Numbers whose SMS arrived; reset with failureCount.
  std::atomic<std::int32_t> successCount{0};
  // What each panel's runs still have under way: a started task, a monitor still submitting, a click
  // still starting them. A run has ended when its panel's count returns to 0.
  std::array<std::atomic<std::int32_t>, 2> unitsUnderWay{};
  // Raised each time a panel's runs have all ended (the window refreshes the balance on a change).
  std::atomic<std::uint64_t> runsEnded{0};
  // Held while panel one's run state text is written, so that the end of one run never overwrites
  // the start of the next.
  std::mutex stateTextMutex;
  PendingRowCommand pendingRowCommand;

  std::atomic<std::int32_t>& StopFlag(Panel panel) { return stopFlags[PanelIndex(panel)]; }
  const std::atomic<std::int32_t>& StopFlag(Panel panel) const { return stopFlags[PanelIndex(panel)]; }
  std::atomic<std::int32_t>& UnitsUnderWay(Panel panel) { return unitsUnderWay[PanelIndex(panel)]; }
  std::atomic<std::int32_t>& StartedTaskCount(Panel panel) { return startedTaskCounts[PanelIndex(panel)]; }
};

}  // namespace jiema
