#include "transport.h"

namespace jiema::sim {

WireReply ShapeReply(const Reply& reply, const std::optional<FaultDecision>& fault) {
  WireReply out;
  out.status = reply.status;
  out.body = reply.body;
  if (!fault)
    return out;
  switch (fault->rule.kind) {
    case FaultKind::kStall:
      out.stallMs = fault->rule.ms;
      break;
    case FaultKind::kReset:
      out.shape = WireReply::Shape::kReset;
      out.body.clear();
      break;
    case FaultKind::kGarbage:
      out.status = 200;
      out.body = GarbageBytes(fault->draw, out.body.size() < 64 ? 64 : out.body.size());
      break;
    case FaultKind::kNul:
      out.body.insert(out.body.size() / 2, 1, '\0');
      break;
    case FaultKind::kTruncate:
      out.shape = WireReply::Shape::kTruncate;
      break;
    case FaultKind::kTrickle: {
      // About 20 pieces, the pauses between them adding up to the rule's length.
      out.shape = WireReply::Shape::kTrickle;
      out.piece = out.body.size() / 20 + 1;
      const std::size_t pieces = (out.body.size() + out.piece - 1) / out.piece;
      out.pauseMs = pieces == 0 ? 0 : fault->rule.ms / static_cast<int>(pieces);
      break;
    }
    case FaultKind::kHttp500:
      break;
  }
  return out;
}

}  // namespace jiema::sim
