#pragma once

#include <string>
#include <string_view>

#include "rental/rental_ports.h"

namespace jiema {

// The number requests of a workflow that runs on the window thread itself (the specified-number run):
// each request goes to `inner` on a helper thread while the window keeps handling its events
// (RunWhilePumping). On the workers, which have no UI event pump, the requests go straight to `inner`.
class PumpingNumberRequests final : public NumberRequests {
 public:
  explicit PumpingNumberRequests(NumberRequests& inner) : inner_(inner) {}

  // The reply with its status as `inner` gives it, so the retry of releases sees the HTTP status.
  StatusReply Send(const NumberRequest& request) override;

 private:
  NumberRequests& inner_;
};

}  // namespace jiema
