#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace jiema {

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

// The run state shared by both panels' runs, the specified-number run and the release commands.
struct RunState {
  // 1 asks every polling task to end at its next check.
  std::atomic<std::int32_t> stopFlag{0};
  // Tasks started since the panel-one monitor last reset it.
  std::atomic<std::int32_t> startedTaskCount{0};
  // Numbers released because no SMS came.
  std::atomic<std::int32_t> failureCount{0};
  PendingRowCommand pendingRowCommand;
};

}  // namespace jiema
