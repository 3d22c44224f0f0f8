#include "net/http_limits.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace jiema {
namespace {

std::atomic<std::size_t> gMaxReplyBytes{HttpLimits{}.maxReplyBytes};
std::atomic<int> gTotalDeadlineMs{HttpLimits{}.totalDeadlineMs};

}  // namespace

void SetHttpLimits(const HttpLimits& limits) {
  gMaxReplyBytes.store(limits.maxReplyBytes);
  gTotalDeadlineMs.store(limits.totalDeadlineMs);
}

HttpLimits CurrentHttpLimits() {
  return HttpLimits{gMaxReplyBytes.load(), gTotalDeadlineMs.load()};
}

int RequestDeadlineMs(long long ownLimitMs, int processDeadlineMs) {
  if (ownLimitMs <= 0) {
    return processDeadlineMs;
  }
  const long long own = std::min<long long>(ownLimitMs * kOwnDeadlineFactor, INT_MAX);
  return processDeadlineMs > 0 ? static_cast<int>(std::min<long long>(own, processDeadlineMs))
                               : static_cast<int>(own);
}

}  // namespace jiema
