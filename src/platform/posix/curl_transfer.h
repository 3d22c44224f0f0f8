#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/http_transport.h"

// One exchange on a pooled libcurl handle, with exact time-outs, a reply cap and the guards against
// a repeated send.
namespace jiema::platform::curl {

struct TransferLimits {
  long connectMs = 0;  // resolving, connecting and the TLS handshake; 0: no limit
  long idleMs = 0;     // once connected: the longest time without a byte moving; 0: no limit
  ReplyLimits reply;
};

// A failed exchange keeps what arrived (partial), unless it went past the reply cap (then nothing).
struct TransferResult {
  bool completed = false;  // a whole response arrived
  long status = 0;
  std::string headers;  // status line and header lines of the last response, CR LF separated
  std::string body;
  TransportFailure failure = TransportFailure::kNone;  // why it failed, when it did
};

// An easy handle with a multi handle of its own (which keeps the handle's open connections), taken
// from the process-wide pool for one exchange and given back afterwards, so that the next request,
// from whichever thread, finds a connection open. The handle comes reset, with the generation's
// share and certificate store on it.
class Lease {
 public:
  Lease();
  ~Lease();
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  CURL* get() const;     // null when no handle could be made
  CURLM* multi() const;  // the multi handle that runs get()

  struct Entry;

 private:
  std::unique_ptr<Entry> entry_;
};

// Runs the request set up on the lease's handle (URL, method, headers, proxy ...). `verb` tells
// whether the request may be repeated (GET and HEAD); any other goes out once more at most when
// `mayResend` and never again otherwise.
TransferResult Run(Lease& lease, const TransferLimits& limits, std::string_view verb, bool mayResend);

}  // namespace jiema::platform::curl
