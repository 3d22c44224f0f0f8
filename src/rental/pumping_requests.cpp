#include "rental/pumping_requests.h"

#include "concurrency/ui_event_pump.h"

namespace jiema {

StatusReply PumpingNumberRequests::Send(const NumberRequest& request) {
  StatusReply reply;
  RunWhilePumping([&] { reply = inner_.Send(request); });
  return reply;
}

}  // namespace jiema
