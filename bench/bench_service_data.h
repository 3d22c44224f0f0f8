// The simulated service's data for the panel-two benches: the built-in demo data with stock for
// every number in every country of panel two and a balance for every rent.
#pragma once

#include <string>

namespace jiema::bench {

// The demo data with `stock` numbers in every country of panel two (the demo has 1,600 in all).
std::string WithCountryStock(const std::string& data, int stock);

// The demo data ready for `numbers` rents on panel two, written to a temporary file; its path, or
// empty when it could not be written. The caller removes it.
std::string PanelTwoDataFile(int numbers);

// Signs in as the demo account at the service `base` ("https://host:port") and returns the session's
// token; empty when the sign-in failed.
std::string DemoToken(const std::string& base);

}  // namespace jiema::bench
