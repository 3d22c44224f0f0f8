#pragma once

#include <string>
#include <string_view>

#include "rental/rental_ports.h"

// Ports of the rental workflows that do nothing of their own, for tests and benches that look at one
// kind of request: derive and answer only that one.
namespace jiema::testing {

// Every number request goes unanswered, as with a service that cannot be reached.
class UnansweredNumbers : public NumberRequests {
 public:
  StatusReply Send(const NumberRequest&) override { return {}; }
};

// Catalogues that list nothing.
class NoCatalogues : public CatalogueRequests {
 public:
  std::string ProjectList(int, std::string_view) override { return {}; }
  std::string CountryList(std::string_view) override { return {}; }
};

// A user who is shown nothing and agrees to every question.
class SilentUi : public RentalUi {
 public:
  void ShowMessage(const std::string&) override {}
  bool Confirm(const std::string&) override { return true; }
  void SetClipboard(const std::string&) override {}
};

}  // namespace jiema::testing
