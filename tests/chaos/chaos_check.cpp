#include "chaos_check.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>

#include "chaos_requests.h"
#include "journal/history.h"
#include "text/reply_text.h"
#include "text/text_search.h"

namespace jiema::chaos {
namespace {

// The whole cell must be a number: "123" gives 123, while an empty cell, "12a" or an overflowing
// value gives 0, which callers take as no order.
std::int64_t OrderIdOf(const NumberRowCells& cells) {
  const std::string& text = cells[kColumnOrderId];
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  return error == std::errc() && end == text.data() + text.size() ? id : 0;
}

void LookAt(const NumberListModel& list, std::map<std::int64_t, NumberRowCells>& rows,
            std::set<std::int64_t>* ids = nullptr) {
  for (const NumberListModel::Row& row : list.Read().rows) {
    const std::int64_t id = OrderIdOf(row.cells);
    if (id == 0) {
      continue;
    }
    // A row's code never goes away; keep the look that has one.
    auto& kept = rows[id];
    // Until a code shows, each look replaces the one before; from the first look with a code on,
    // the row is frozen, so cells cleared later cannot hide what was shown.
    if (kept[kColumnCode].empty()) {
      kept = row.cells;
    }
    if (ids) {
      ids->insert(id);
    }
  }
}

// Phones are compared by digits alone, so "+86 138" and "86138" count as the same number.
std::string Digits(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  return digits;
}

// Whether a release or blacklist of the order's phone went to the service under another platform id.
bool ReleasedUnderOtherPlatform(const std::vector<sim::LoggedRequest>& log, const sim::OrderRecord& order) {
  const std::string phone = Digits(order.phone);
  const std::string platform = std::to_string(order.platformId);
  for (const sim::LoggedRequest& request : log) {
    // Requests from before this order's rental are skipped: the same phone may have been rented
    // earlier, and that release says nothing about this order.
    if ((request.target != "/api/cancel/phone" && request.target != "/api/black/phone") ||
        request.timeMs < order.rentedMs) {
      continue;
    }
    // The added "&" closes the last field too, so both searches below can use the same end mark
    // wherever the field stands in the body.
    const std::string body = request.body + "&";
    if (Digits(TextBetween(body, "phone=", "&")) == phone &&
        TextBetween(body, "platform_id=", "&") != platform) {
      return true;
    }
  }
  return false;
}

}  // namespace

void Observations::Look(const MainModels& models) {
  LookAt(models.one.list, rows);
  LookAt(models.two.list, rows);
}

// The ids tell apart rows still listed at the close from rows merely seen earlier, which the map
// keeps as well; CheckLedger accepts only the former as a reason for a live number.
void Observations::LookAtExit(const MainModels& models) {
  LookAt(models.two.list, rows, &panelTwoAtExit);
}

void CheckLedger(const std::vector<sim::OrderRecord>& ledger, const std::vector<sim::LoggedRequest>& log,
                 const RecordingRequests& requests, const ReleaseLog& releases, const Observations& seen,
                 ChaosFigures& figures) {
  auto problem = [&](std::string text) { figures.problems.push_back(std::move(text)); };
  std::map<std::int64_t, const sim::OrderRecord*> byId;
  for (const sim::OrderRecord& order : ledger) {
    byId[order.orderId] = &order;
  }

  // Faults the service injected.
  std::map<std::string, int> faults;
  int faultedRents = 0;
  for (const sim::LoggedRequest& request : log) {
    if (!request.fault.empty()) {
      ++faults[request.fault];
      ++figures.faultsInjected;
      faultedRents += request.target == "/api/get/phone" ? 1 : 0;
    }
  }
  figures.faultsByKind.assign(faults.begin(), faults.end());

  // A rent call of the client reached the service at most once: a request whose reply was lost is
  // never sent again underneath. A poll only reads, so it may go out once more, on a fresh connection,
  // when its kept connection was reset before any reply: never more often than such resets happened.
  struct Calls {
    const char* path;
    int made;
    bool mayResend;
  };
  const Calls calls[] = {{"/api/get/phone", requests.RentCalls(), false},
                         {"/api/get/message", requests.PollCalls(), true}};
  for (const Calls& call : calls) {
    const char* const path = call.path;
    const auto received = std::count_if(log.begin(), log.end(),
                                        [path](const sim::LoggedRequest& r) { return r.target == path; });
    const auto resets = std::count_if(log.begin(), log.end(), [path](const sim::LoggedRequest& r) {
      return r.target == path && r.fault == "reset";
    });
    const auto allowed = call.made + (call.mayResend ? std::min<long>(resets, call.made) : 0);
    if (received > allowed) {
      problem(std::string(path) + ": the service received " + std::to_string(received) + " requests for " +
              std::to_string(call.made) + " calls (a request sent twice)");
    }
  }

  // Every order ended, or is left rented for a reason the client's design gives.
  const std::set<std::string> known = requests.RentedOrderIds();
  int lostRents = 0;
  figures.rentedByService = static_cast<int>(ledger.size());
  for (const sim::OrderRecord& order : ledger) {
    switch (order.state) {
      case sim::OrderState::kDelivered:
        ++figures.delivered;
        continue;
      case sim::OrderState::kReleased:
        ++figures.released;
        continue;
      case sim::OrderState::kBlacklisted:
        ++figures.blacklisted;
        continue;
      case sim::OrderState::kExpired:
        ++figures.expired;
        problem("order " + std::to_string(order.orderId) + " expired at the service");
        continue;
      case sim::OrderState::kRented:
        break;
    }
    LeftRented left{order.phone, order.orderId, {}, false, {}};
    if (known.count(std::to_string(order.orderId)) == 0) {
      left.reason = "rent reply lost (fault on the rent request): the client never learnt the number";
      ++lostRents;
    } else if (ReleasedUnderOtherPlatform(log, order)) {
      left.reason = "released under another channel: the channel was switched while the number was live";
      left.deliberate = true;
    } else if (seen.panelTwoAtExit.count(order.orderId) != 0) {
      left.reason = "panel-two number stopped by a release-all of panel one and still listed at exit";
      left.deliberate = true;
    } else {
      problem("order " + std::to_string(order.orderId) + " (" + order.phone + ") left rented");
    }
    figures.leftRented.push_back(std::move(left));
  }
  if (lostRents > faultedRents) {
    problem("more rents lost (" + std::to_string(lostRents) + ") than rent requests faulted (" +
            std::to_string(faultedRents) + ")");
  }

  // No row shows a code that the service sent for another order.
  for (const auto& [id, cells] : seen.rows) {
    const std::string& code = cells[kColumnCode];
    if (code.empty()) {
      continue;
    }
    ++figures.rowsWithCode;
    const auto order = byId.find(id);
    if (order == byId.end() || order->second->smsCode != code) {
      problem("row of order " + std::to_string(id) + " shows code " + code + ", the service sent " +
              (order == byId.end() ? std::string("no such order") : order->second->smsCode));
    } else if (cells[kColumnSms].empty()) {
      // The reply was cut after the code (a NUL byte or a truncated body): the code shows, the text stays
      // empty and the number is then released as timed out, as the task is meant to do.
      ++figures.rowsWithCodeOnly;
    } else if (FindText(cells[kColumnSms], code) == -1) {
      problem("row of order " + std::to_string(id) + " shows an SMS text without its code");
    }
  }

  // The failure counter against the releases the tasks sent and the ledger's released orders.
  int manualReleased = 0;
  for (const CancelCall& call : releases.Cancels()) {
    figures.releaseRetries += call.attempts - 1;
    figures.releasesGaveUp += call.gaveUp ? 1 : 0;
    if (!call.fromTask) {
      manualReleased += call.reply == ReleaseReply::kReleased ? 1 : 0;
      continue;
    }
    ++figures.timeoutCancels;
    switch (call.reply) {
      case ReleaseReply::kReleased:
        ++figures.timeoutReleasedInLedger;
        break;
      case ReleaseReply::kAlreadyDelivered:
        ++figures.timeoutAfterDelivery;
        break;
      case ReleaseReply::kNoOrder:
        ++figures.timeoutAfterManualRelease;
        break;
      case ReleaseReply::kOther:
        ++figures.timeoutOther;
        break;
    }
  }
  figures.manualReleasedInLedger = manualReleased;
  if (figures.released != figures.timeoutReleasedInLedger + manualReleased) {
    problem("the ledger holds " + std::to_string(figures.released) +
            " released orders, the replies confirm " + std::to_string(figures.timeoutReleasedInLedger) +
            " time-out and " + std::to_string(manualReleased) + " manual releases");
  }
  if (figures.failureCount != figures.timeoutCancels) {
    problem("failure counter " + std::to_string(figures.failureCount) + " but " +
            std::to_string(figures.timeoutCancels) + " time-out releases sent");
  }
  if (figures.timeoutOther != 0) {
    problem(std::to_string(figures.timeoutOther) + " time-out releases got an unexpected reply");
  }
}

void CheckHistory(const std::vector<journal::RentalRow>& history, ChaosFigures& figures) {
  std::map<std::string, const journal::RentalRow*> byOrder;
  for (const journal::RentalRow& row : history) {
    byOrder.emplace(row.orderId, &row);  // newest first: a reused order id keeps its latest rental
  }
  for (LeftRented& left : figures.leftRented) {
    // A number whose rent reply was lost is unknown to the client, so no history row can be
    // demanded for it.
    if (!left.deliberate) {
      continue;
    }
    const auto row = byOrder.find(std::to_string(left.orderId));
    // An empty text stands for a missing row, which fails the comparison below just as a wrong
    // state does.
    left.history = row == byOrder.end() ? std::string() : journal::StateText(*row->second);
    if (left.history != "未释放") {
      figures.problems.push_back("order " + std::to_string(left.orderId) + " (" + left.phone +
                                 ") is still rented but the history shows " +
                                 (left.history.empty() ? std::string("no row") : "\"" + left.history + "\""));
    }
  }
}

void PrintFigures(const ChaosFigures& f, std::ostream& out) {
  out << "chaos run: " << f.seconds << " s\n"
      << "  user: " << f.panelOneClicks << " panel-one clicks, " << f.panelTwoClicks << " panel-two clicks, "
      << f.rowCommands << " row commands, " << f.releaseAlls << " release-alls\n"
      << "  requests: " << f.rentRequests << " rents, " << f.pollRequests
      << " polls; faults injected: " << f.faultsInjected << " (";
  for (std::size_t i = 0; i < f.faultsByKind.size(); ++i) {
    out << (i ? ", " : "") << f.faultsByKind[i].first << " " << f.faultsByKind[i].second;
  }
  out << ")\n"
      << "  ledger: " << f.rentedByService << " orders: " << f.delivered << " delivered, " << f.released
      << " released, " << f.blacklisted << " blacklisted, " << f.expired << " expired, "
      << f.leftRented.size() << " left rented\n";
  for (const LeftRented& left : f.leftRented) {
    out << "    left rented: order " << left.orderId << " " << left.phone << ": "
        << (left.reason.empty() ? "NO REASON" : left.reason)
        << (left.deliberate ? "; history: " + (left.history.empty() ? std::string("no row") : left.history)
                            : "")
        << "\n";
  }
  out << "  failure counter " << f.failureCount << " = time-out releases sent " << f.timeoutCancels
      << " = released in the ledger " << f.timeoutReleasedInLedger << " + already delivered "
      << f.timeoutAfterDelivery
      << " + unknown to the service (released by hand before, or sent under another channel) "
      << f.timeoutAfterManualRelease << " + other " << f.timeoutOther << "\n"
      << "  releases retried after no reply: " << f.releaseRetries << " retries, " << f.releasesGaveUp
      << " given up after every attempt\n"
      << "  manual releases in the ledger: " << f.manualReleasedInLedger
      << "; rows with a code: " << f.rowsWithCode << " (" << f.rowsWithCodeOnly
      << " of them without SMS text: reply cut after the code)"
      << "\n";
  if (f.frontRequests > 0) {
    out << "  nginx: " << f.frontRequests << " requests on " << f.frontConnections << " connections ("
        << static_cast<double>(f.frontRequests) / f.frontConnections << " a connection); statuses";
    for (const auto& [status, count] : f.frontStatuses) {
      out << " " << status << " x" << count;
    }
    out << "\n";
  }
  for (const std::string& p : f.problems) {
    out << "  PROBLEM: " << p << "\n";
  }
  out << (f.problems.empty() ? "  result: sound\n" : "  result: FAILED\n");
}

}  // namespace jiema::chaos
