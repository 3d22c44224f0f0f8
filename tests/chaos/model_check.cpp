#include "model_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

namespace jiema::chaos {
namespace {

using sim::OrderState;

bool Is(const std::string& target, const char* path) {
  return target.rfind(path, 0) == 0;
}

std::string Digits(const std::string& phone) {
  std::string digits;
  for (char c : phone) {
    if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  return digits;
}

std::string Name(const sim::OrderRecord& order) {
  return "order " + std::to_string(order.orderId) + " (" + order.phone + ", platform " +
         std::to_string(order.platformId) + ", " + sim::OrderStateName(order.state) + ")";
}

// The order of `phone` that was rented at `timeMs`; nullptr when none.
const sim::OrderRecord* OrderAt(const std::vector<sim::OrderRecord>& ledger, const std::string& phone,
                                std::int64_t timeMs) {
  const sim::OrderRecord* found = nullptr;
  for (const auto& order : ledger) {
    if (Digits(order.phone) == phone && order.rentedMs <= timeMs &&
        (order.endedMs < 0 || order.endedMs >= timeMs)) {
      found = &order;
    }
  }
  return found;
}

// No release or blacklist of a number by another client while the client polling it still lived.
void CheckNobodyElseReleased(const EpisodeEvidence& e, std::vector<std::string>& problems) {
  std::map<std::string, std::uint64_t> lastSeq;
  std::map<std::int64_t, std::string> owner;  // order id -> the token of its first poll
  for (const auto& request : e.log) {
    const std::string token = BearerToken(request);
    lastSeq[token] = request.seq;
    if (Is(request.target, "/api/get/message")) {
      if (const auto* order =
              OrderAt(e.ledgerListed, Digits(FormValue(request.body, "phone")), request.timeMs)) {
        owner.emplace(order->orderId, token);
      }
    }
  }
  std::map<std::string, const ClientLife*> lives;
  for (const ClientLife& life : e.lives) {
    lives[life.token] = &life;
  }
  std::set<std::int64_t> told;
  for (const auto& request : e.log) {
    if (!Is(request.target, "/api/cancel/phone") && !Is(request.target, "/api/black/phone")) {
      continue;
    }
    const auto* order = OrderAt(e.ledgerListed, Digits(FormValue(request.body, "phone")), request.timeMs);
    if (order == nullptr) {
      continue;
    }
    const auto own = owner.find(order->orderId);
    const std::string token = BearerToken(request);
    if (own == owner.end() || own->second == token) {
      continue;
    }
    const auto life = lives.find(own->second);
    if (life == lives.end()) {
      continue;  // polled by a client that signed in on its own (a start's recovery): not a running one
    }
    const std::uint64_t end = life->second->endKnown ? life->second->endSeq : lastSeq[own->second];
    if (request.seq < end && told.insert(order->orderId).second) {
      problems.push_back(Name(*order) + " was " +
                         (Is(request.target, "/api/black/phone") ? "blacklisted" : "released") +
                         " by another client while " + life->second->name + ", which polled it, still ran");
    }
  }
}

// Whether the journal's row can stand for the service's order in `state`.
bool StateAgrees(const journal::RentalRow& row, OrderState state, bool pollFaulted) {
  const std::string& s = row.state;
  const bool unanswered = row.releaseOutcome == "gave_up" || row.releaseOutcome == "refused";
  if (s == "message") {
    return state == OrderState::kDelivered;
  }
  if (state == OrderState::kDelivered) {
    // The service handed the SMS over in a poll whose reply the client never read whole.
    return pollFaulted;
  }
  if (s == "live" || s == "left" || s == "requested") {
    return state == OrderState::kRented;
  }
  if (unanswered) {
    return true;  // shown as still rented; whatever the service did, releasing it again is safe
  }
  if (s == "blacklisted") {
    // A number blacklisted after its release: the service takes it out of its pool, the order stays
    // released.
    return state == OrderState::kBlacklisted || state == OrderState::kReleased;
  }
  return state == OrderState::kReleased || state == OrderState::kExpired;
}

}  // namespace

std::string FormValue(const std::string& body, const std::string& name) {
  std::size_t at = 0;
  while (at <= body.size()) {
    const auto end = std::min(body.find('&', at), body.size());
    const std::string pair = body.substr(at, end - at);
    if (pair.rfind(name + "=", 0) == 0) {
      std::string value;
      const std::string raw = pair.substr(name.size() + 1);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
          value += static_cast<char>(std::strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16));
          i += 2;
        } else {
          value += raw[i] == '+' ? ' ' : raw[i];
        }
      }
      return value;
    }
    at = end + 1;
  }
  return {};
}

std::string BearerToken(const sim::LoggedRequest& request) {
  for (const auto& [name, value] : request.headers) {
    if ((name == "Authorization" || name == "authorization") && value.rfind("Bearer ", 0) == 0) {
      return value.substr(7);
    }
  }
  return {};
}

std::vector<std::string> CheckEpisode(const EpisodeEvidence& e) {
  std::vector<std::string> problems = e.reports;
  // Every number the service rented is given back, delivered, or listed as still rented.
  std::set<std::string> listedPhones;
  std::map<std::pair<int, std::string>, int>
      requests;  // rent requests without reply per platform and project
  for (const ListedRental& row : e.listed) {
    if (row.phone.empty()) {
      ++requests[{row.platformId, row.projectId}];
    } else {
      listedPhones.insert(Digits(row.phone));
    }
  }
  std::map<std::pair<int, std::string>, std::vector<const sim::OrderRecord*>> unknown;
  for (const auto& order : e.ledgerListed) {
    if (order.state == OrderState::kRented && listedPhones.count(Digits(order.phone)) == 0) {
      unknown[{order.platformId, order.projectId}].push_back(&order);
    }
  }
  // A rent request without reply is listed without its number: it may stand for one of them.
  for (const auto& [project, orders] : unknown) {
    const int standIns = requests[project];
    if (static_cast<int>(orders.size()) > standIns) {
      for (const auto* order : orders) {
        problems.push_back(
            Name(*order) + " is rented at the service, but \"history --rented\" does not list it (" +
            std::to_string(standIns) + " rent request(s) without reply listed for its project)");
      }
    }
  }
  // What is listed, "release --rented" gives back.
  for (const auto& order : e.ledgerReleased) {
    if (order.state == OrderState::kRented && listedPhones.count(Digits(order.phone)) != 0) {
      problems.push_back(Name(order) +
                         " was listed as still rented, but \"release --rented\" left it rented");
    }
  }
  CheckNobodyElseReleased(e, problems);
  // The history's state of every rental is the service's.
  std::map<std::string, const sim::OrderRecord*> byId;
  for (const auto& order : e.ledgerReleased) {
    byId[std::to_string(order.orderId)] = &order;
  }
  std::set<std::string> faultedPolls;
  for (const auto& request : e.log) {
    if (Is(request.target, "/api/get/message") && !request.fault.empty()) {
      faultedPolls.insert(Digits(FormValue(request.body, "phone")));
    }
  }
  std::set<std::string> seen;
  for (const journal::RentalRow& row : e.history) {
    if (row.orderId.empty() || !seen.insert(row.orderId).second) {
      continue;  // newest first: a number rented again keeps its latest row
    }
    const auto order = byId.find(row.orderId);
    if (order == byId.end()) {
      problems.push_back("the history has order " + row.orderId + " (" + row.phone +
                         ") that the service never rented");
      continue;
    }
    if (!StateAgrees(row, order->second->state, faultedPolls.count(Digits(row.phone)) != 0)) {
      problems.push_back(Name(*order->second) + ": the history says \"" + row.state + "\"" +
                         (row.releaseOutcome.empty() ? "" : " (release " + row.releaseOutcome + ")"));
    }
  }
  return problems;
}

}  // namespace jiema::chaos
