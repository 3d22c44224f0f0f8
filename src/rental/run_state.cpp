/*
 * Keeps pending row commands in one map keyed by list identity and row number, with each access
 * under the mutex. Set writes a record, Take consumes it, and Forget clears a whole list at once.
 */
#include "rental/run_state.h"

#include <utility>

namespace jiema {

void PendingRowCommand::Set(std::uint64_t list, std::int32_t rowNumber, std::string command) {
  if (rowNumber == 0) {
    return;
  }
  std::lock_guard lock(mutex_);
  pending_[{list, rowNumber}] = std::move(command);
}

std::optional<std::string> PendingRowCommand::Take(std::uint64_t list, std::int32_t rowNumber) {
  std::lock_guard lock(mutex_);
  const auto at = pending_.find({list, rowNumber});
  if (at == pending_.end()) {
    return std::nullopt;
  }
  // Moved out first, because erasing destroys the entry.
  std::string command = std::move(at->second);
  pending_.erase(at);
  return command;
}

void PendingRowCommand::Forget(std::uint64_t list) {
  std::lock_guard lock(mutex_);
  // The map key is a pair, so `entry.first.first` is the list identity.
  std::erase_if(pending_, [list](const auto& entry) { return entry.first.first == list; });
}

std::size_t PendingRowCommand::PendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace jiema
