#pragma once

#include <cstddef>

namespace jiema {

// Bounds that every request of both routines keeps, whatever the server does: an endless or huge
// reply and a reply trickling in forever end as a failed request (empty result). Process-wide, set
// at start from the settings and read by every request.
struct HttpLimits {
  std::size_t maxReplyBytes = std::size_t{16} << 20;  // header blocks and body together
  int totalDeadlineMs = 120000;                       // the whole exchange, beside the phase time-outs
};

void SetHttpLimits(const HttpLimits& limits);
HttpLimits CurrentHttpLimits();

// A reply trickling in, a byte now and then, never trips a "no byte for N s" limit, so a request's
// whole exchange is also held to kOwnDeadlineFactor times its own longest limit `ownLimitMs`, and
// to the process-wide `processDeadlineMs`, whichever ends first (<= 0: no bound of that kind).
inline constexpr long long kOwnDeadlineFactor = 4;
int RequestDeadlineMs(long long ownLimitMs, int processDeadlineMs);

}  // namespace jiema
