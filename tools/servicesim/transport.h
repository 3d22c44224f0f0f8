// What goes on the wire for a reply: its bytes and, under a fault, how they are delivered.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "endpoints.h"
#include "faults.h"

namespace jiema::sim {

inline constexpr const char* kJsonType = "application/json; charset=utf-8";

struct WireReply {
  enum class Shape {
    kWhole,     // the reply as it is
    kReset,     // the connection is reset (RST) before any byte
    kTruncate,  // Content-Length of the whole body, half of it, then the connection closes
    kTrickle,   // the body in pieces of `piece` bytes with `pauseMs` between them
  };
  int status = 200;
  std::string body;
  std::string contentType = kJsonType;  // empty: no Content-Type header
  Shape shape = Shape::kWhole;
  int stallMs = 0;  // nothing is sent for this long first
  std::size_t piece = 0;
  int pauseMs = 0;
};

// The reply as `fault` shapes it (http500 has already replaced the reply by the caller).
WireReply ShapeReply(const Reply& reply, const std::optional<FaultDecision>& fault);

}  // namespace jiema::sim
