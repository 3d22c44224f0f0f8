// The control interface for tests, the demo and the reliability suite. It answers under its own path
// prefix (default "/__sim"), only when enabled, is never faulted and never logged.
//
//   GET  /ledger                     every order: {"orders":[{...,"state":"delivered"}],"open":N}
//   GET  /log?after=SEQ              requests as received, bodies in hex
//   POST /log/clear
//   POST /deliver   order_id=N | phone=P    the SMS is due now
//   POST /sms       schedule=S [&order_id=N] default schedule for new orders, or one order's
//   POST /expire    order_id=N
//   POST /faults    one rule per line (body), replacing all rules; an empty body clears them
//   POST /version   version=V              the accepted client version
//   POST /stock     platform_id=N&enabled=0|1
//   POST /nostock   message=M              the message of the no-stock reply (UTF-8)
//   GET  /balance?user=U
#pragma once

#include <string>

#include "endpoints.h"
#include "faults.h"
#include "request_log.h"
#include "state.h"

namespace jiema::sim {

struct Backend {
  ServiceState* state = nullptr;
  RuntimeSettings* settings = nullptr;
  FaultInjector* faults = nullptr;
  RequestLog* log = nullptr;
};

// `sub_path` is the path after the prefix, e.g. "/ledger"; `query` the text after "?" (may be empty).
Reply HandleControl(const Backend& backend, const std::string& method, const std::string& subPath,
                    const std::string& query, const std::string& body);

std::string LedgerJson(const std::vector<OrderRecord>& orders);
std::string RequestLogJson(const std::vector<LoggedRequest>& entries);

}  // namespace jiema::sim
