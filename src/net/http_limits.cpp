/*
 * Keeps the process-wide request limits in two atomics that start at the HttpLimits defaults, so
 * requests can read them while another thread sets them.
 */
#include "net/http_limits.h"

#include <atomic>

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

}  // namespace jiema
