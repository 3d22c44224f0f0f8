// The chaos run behind a real web server: nginx terminating TLS in front of the simulated service,
// closing kept connections after a few requests or a short idle time, its 502s and 499s standing in
// for the service's resets and stalls. Its access log tells what reached it on the client's side.
#pragma once

#include <string>
#include <vector>

#include "chaos_run.h"
#include "support/nginx_proxy.h"
#include "types.h"

namespace jiema::chaos {

class RecordingRequests;

// Starts nginx in front of the service's plain HTTP port and trusts the CA of nginx's certificate.
bool StartFront(const ChaosConfig& config, int servicePort, test::NginxProxy& front, std::string& error);

// No request the client did not make: nginx logged no more rents than the client made, and no more
// polls, releases or blacklists of a number than the client made of it; nginx passed no request on
// twice (the service received no more of any path than nginx logged).
void CheckFrontLog(const std::vector<test::NginxLogged>& logged,
                   const std::vector<sim::LoggedRequest>& serviceLog, const RecordingRequests& requests,
                   ChaosFigures& figures);

}  // namespace jiema::chaos
