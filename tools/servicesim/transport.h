// Writing a reply on the wire, with or without a fault.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "endpoints.h"
#include "faults.h"

namespace jiema::sim {

// Wakes stalled and trickling replies when the simulator stops.
class StopSignal {
 public:
  void Reset();
  void Trigger();
  // Sleeps `ms`; false when woken early by Trigger.
  bool SleepFor(int ms);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
};

// Resets the TCP connection of `req` (RST, no reply byte) while leaving its descriptor open, so that
// the HTTP library closes it as usual afterwards.
bool ResetConnection(const httplib::Request& req);

// Puts `reply` into `res`, shaped by `fault` (stall and reset have been dealt with by the caller).
void WriteReply(httplib::Response& res, const Reply& reply, const std::optional<FaultDecision>& fault,
                StopSignal& stop);

// How many times the HTTP library has waited for the next request on a kept-alive connection through
// the service's own wait (transport.cpp). The replacement works only while the library calls the
// routine through its exported symbol; a test checks that it still does, since a library that
// inlines it would bring back the busy wait without a word.
std::uint64_t KeepAliveWaits();

}  // namespace jiema::sim
