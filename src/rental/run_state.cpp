#include "rental/run_state.h"

#include <utility>

namespace jiema {

void PendingRowCommand::Set(std::uint64_t list, std::int32_t rowNumber, std::string command) {
  std::lock_guard lock(mutex_);
  value_.list = list;
  value_.rowNumber = rowNumber;
  value_.command = std::move(command);
}

std::optional<std::string> PendingRowCommand::Take(std::uint64_t list, std::int32_t rowNumber) {
  std::lock_guard lock(mutex_);
  if (value_.rowNumber == 0 || value_.rowNumber != rowNumber || value_.list != list) {
    return std::nullopt;
  }
  value_.rowNumber = 0;
  return value_.command;
}

PendingRowCommand::Value PendingRowCommand::Read() const {
  std::lock_guard lock(mutex_);
  return value_;
}

}  // namespace jiema
