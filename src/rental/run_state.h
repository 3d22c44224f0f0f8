#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace jiema {

// The record through which a blacklist or release command given on a row tells that row's polling
// task that its number has been dealt with by hand.
//
// Besides the row number the record names the list the row belongs to (each list identity is unique in
// the process and changes when the list is emptied), so a command reaches only the task of the row it
// was issued on: never the other panel's row with the same number, never a later row of a new list.
class PendingRowCommand {
 public:
  struct Value {
    std::uint64_t list = 0;
    std::int32_t rowNumber = 0;  // 0: no command is pending
    std::string command;
  };

  // A new command overwrites the pending one, all fields at once.
  void Set(std::uint64_t list, std::int32_t rowNumber, std::string command);

  // When a command is pending for exactly this row of this list: clears the row number (the command text
  // stays) and returns a copy of the command. Otherwise returns nothing and changes nothing.
  std::optional<std::string> Take(std::uint64_t list, std::int32_t rowNumber);

  Value Read() const;

 private:
  mutable std::mutex mutex_;
  Value value_;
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
