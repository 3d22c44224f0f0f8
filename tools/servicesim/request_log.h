// The log of service requests as they arrived (the control prefix is not logged). Bounded: beyond the
// limit the oldest entries are dropped, so a long benchmark run does not grow without end.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "types.h"

namespace jiema::sim {

class RequestLog {
 public:
  explicit RequestLog(std::size_t limit) : limit_(limit) {}
  void Append(LoggedRequest entry);  // assigns seq
  std::vector<LoggedRequest> Snapshot(std::uint64_t afterSeq = 0) const;
  void Clear();

 private:
  const std::size_t limit_;
  mutable std::mutex mu_;
  std::deque<LoggedRequest> entries_;
  std::uint64_t nextSeq_ = 1;
};

}  // namespace jiema::sim
