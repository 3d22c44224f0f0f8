#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jiema {

// A number the service rented to the client, as the journal keeps it. Texts are local code-page bytes.
struct RentRecord {
  int panel = 1;  // 1 or 2
  int platformId = 0;
  std::string projectId;
  std::string projectName;
  std::string price;
  std::string country;  // panel one: the country id; panel two: the country code (empty: any)
  std::string phone;
  std::string orderId;
};

// Where the rental workflows report what happens to every number they learn of, so that a number the
// client rented is never forgotten (the journal, src/journal). Every call may come from any thread and
// must return quickly: the journal writes on a thread of its own. No call is made under the row lock.
class RentalJournal {
 public:
  enum class Return { kRelease, kBlacklist };

  virtual ~RentalJournal() = default;

  // A rent reply named a number. With `awaitWrite` the call returns only once the record is stored
  // (the worker that rented waits, so the number is on disk before its row appears); the window thread
  // passes false and the record is queued ahead of everything that follows it.
  virtual void NumberRented(const RentRecord& record, bool awaitWrite) = 0;
  // A rent request is about to be sent (`request` without phone and order id). With `awaitWrite` the
  // call returns once it is stored, so that a request the process dies waiting for leaves a trace. The
  // result names the request for RentReplied (0: not kept).
  virtual std::uint64_t RentRequested(const RentRecord& /*request*/, bool /*awaitWrite*/) { return 0; }
  // A reply to `request` came (a number it names is reported by NumberRented right after); the request
  // needs no trace of its own any more.
  virtual void RentReplied(std::uint64_t /*request*/) {}
  // A poll of the number is being sent.
  virtual void Polled(std::string_view phone, std::string_view orderId) = 0;
  // The SMS arrived: the number stays with the user.
  virtual void MessageArrived(std::string_view phone, std::string_view orderId, std::string_view code,
                              std::string_view sms) = 0;
  // The poll count ran out without an SMS; the time-out release follows.
  virtual void TimedOut(std::string_view phone, std::string_view orderId) = 0;
  // A release or blacklist request for `phone` was answered with `reply` (empty: no reply).
  virtual void ReturnAnswered(Return kind, std::string_view phone, std::string_view reply) = 0;
};

}  // namespace jiema
