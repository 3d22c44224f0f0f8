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

}  // namespace jiema
