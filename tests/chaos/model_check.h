// What an episode of the model-based run leaves behind, and the rules it is held to.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "journal/journal_store.h"
#include "types.h"

namespace jiema::chaos {

// A client (the in-process one, or a jiema-cli process) known by the token it signed in with.
struct ClientLife {
  std::string token;
  std::string name;  // for the report: "client 1", "jiema-cli rent 3", ...
  // Requests logged before this sequence number came while the client lived. Unknown (a run that ended
  // by itself): the client lived until its last request.
  std::uint64_t endSeq = std::numeric_limits<std::uint64_t>::max();
  bool endKnown = false;
};

// A row of "history --rented".
struct ListedRental {
  std::string phone;
  std::string orderId;
  std::string state;
  int platformId = 0;
  std::string projectId;
};

struct EpisodeEvidence {
  std::vector<sim::LoggedRequest> log;           // every request, up to the end of every client
  std::vector<ClientLife> lives;                 // the clients that rented or polled
  std::vector<sim::OrderRecord> ledgerListed;    // when "history --rented" had run
  std::vector<ListedRental> listed;              // what it listed
  std::vector<sim::OrderRecord> ledgerReleased;  // after "release --rented"
  std::vector<journal::RentalRow> history;       // the journal at the very end
  std::vector<std::string> reports;              // sanitizer reports of the jiema-cli processes
};

// Every broken rule, in words.
std::vector<std::string> CheckEpisode(const EpisodeEvidence& evidence);

// The value of `name` in a form body (percent-decoded, "+" a space); empty when absent.
std::string FormValue(const std::string& body, const std::string& name);
// The token of a request's "Authorization: Bearer" header; empty when none.
std::string BearerToken(const sim::LoggedRequest& request);

}  // namespace jiema::chaos
