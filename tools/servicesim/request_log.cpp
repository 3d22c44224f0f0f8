/*
 * Keeps the newest requests under one mutex, numbering each on arrival, so that a reader can ask
 * for those after a number it has seen; numbering continues after a clear.
 */
#include "request_log.h"

namespace jiema::sim {

void RequestLog::Append(LoggedRequest entry) {
  std::lock_guard lock(mu_);
  entry.seq = nextSeq_++;
  entries_.push_back(std::move(entry));
  while (entries_.size() > limit_)
    entries_.pop_front();
}

std::vector<LoggedRequest> RequestLog::Snapshot(std::uint64_t afterSeq) const {
  std::lock_guard lock(mu_);
  std::vector<LoggedRequest> out;
  for (const auto& e : entries_) {
    if (e.seq > afterSeq)
      out.push_back(e);
  }
  return out;
}

void RequestLog::Clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
}

}  // namespace jiema::sim
