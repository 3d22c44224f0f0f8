#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rental/journal_port.h"
#include "rental/rental_ports.h"

namespace jiema {

// Passes every number request on to `inner` and tells `journal` what the replies mean for the number:
// a rent reply that names a number is journaled before the request returns, that is before the task
// can show the number's row; polls are counted; release and blacklist replies are kept.
class JournaledNumberRequests : public NumberRequests {
 public:
  // `panelTwoProjectName` gives the project name chosen on panel two (its rent request does not carry
  // one); empty function: no name.
  JournaledNumberRequests(NumberRequests& inner, RentalJournal& journal,
                          std::function<std::string()> panelTwoProjectName = {})
      : inner_(inner), journal_(journal), panelTwoProjectName_(std::move(panelTwoProjectName)) {}

  StatusReply Send(const NumberRequest& request) override;

 private:
  StatusReply Rent(const NumberRequest& request);

  NumberRequests& inner_;
  RentalJournal& journal_;
  std::function<std::string()> panelTwoProjectName_;
};

}  // namespace jiema
