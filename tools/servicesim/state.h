// The simulated service's state: accounts and tokens, card keys, number pools, orders with their SMS
// schedule, the blacklist and the ledger. One mutex guards all of it; every operation is short.
//
// Money: a rental needs balance - reserved >= price; the price is reserved at the rental, charged
// when get/message hands the SMS over, and the reservation is returned when the order is released,
// blacklisted or expires. The balance shown is the balance, reservations not deducted.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data_file.h"
#include "types.h"

namespace jiema::sim {

struct AccountView {
  std::string username, email;
  std::int64_t balanceCents = 0;
};

enum class LoginResult { kOk, kUnknownUser, kWrongPassword };
enum class RegisterResult { kOk, kTaken, kEmptyName, kShortPassword };
enum class RechargeResult { kOk, kEmptyKey, kUnknownKey, kUsedKey };
enum class RentResult {
  kOk,
  kUnknownPlatform,
  kUnknownProject,
  kNoStock,
  kLowBalance,
  kPhoneUnavailable,
  kPhoneBusy
};
enum class PollResult { kWaiting, kDelivered, kUnknownOrder, kReleased, kExpired };
enum class ReleaseResult { kOk, kNoOrder, kAlreadyDelivered };

struct RentRequest {
  std::string username;
  int platformId = 0;
  std::string projectId;
  std::string country;  // country id (panel one) or code (platform 3); empty = any
  std::string phone;    // a specified number to rent again; empty = any
};

struct RentOutcome {
  OrderRecord order;
  std::string city;
};

struct PollOutcome {
  OrderRecord order;
  std::string smsText;
};

class ServiceState {
 public:
  ServiceState(Catalog catalog, std::uint64_t seed, SmsSchedule sms, int orderTtlMs);

  const Catalog& catalog() const { return catalog_; }

  LoginResult Login(const std::string& user, const std::string& password, std::string& token,
                    AccountView& view);
  bool Authenticate(const std::string& token, std::string& username) const;
  RegisterResult Register(const std::string& username, const std::string& password, const std::string& email);
  bool Info(const std::string& username, AccountView& view) const;
  RechargeResult Recharge(const std::string& username, const std::string& key, std::int64_t& amount,
                          std::int64_t& balance);

  RentResult Rent(const RentRequest& request, RentOutcome& out);
  PollResult Poll(const std::string& username, std::int64_t orderId, const std::string& phone,
                  PollOutcome& out);
  ReleaseResult Release(const std::string& username, int platformId, const std::string& phone,
                        bool blacklist);

  std::vector<OrderRecord> Ledger();
  bool DeliverNow(std::int64_t orderId);
  bool DeliverNowByPhone(const std::string& phone);
  void SetDefaultSchedule(const SmsSchedule& schedule);
  bool SetOrderSchedule(std::int64_t orderId, const SmsSchedule& schedule);
  bool ExpireNow(std::int64_t orderId);
  bool IsBlacklisted(int platformId, const std::string& phone) const;
  void SetStockEnabled(int platformId, bool enabled);
  std::string BalanceOf(const std::string& username) const;

  std::int64_t NowMs() const;

 private:
  struct Account {
    std::string password, email;
    std::int64_t balance = 0, reserved = 0;
  };
  struct Slot {
    std::string phone, country, city;
    std::int64_t busyOrder = 0;  // the live order holding the number, 0 when free
  };
  struct Pool {
    std::vector<Slot> slots;
  };
  struct Order {
    OrderRecord rec;
    std::int64_t dueMs = -1;  // -1 = not scheduled (never / on command)
    std::string smsText;
    Slot* slot = nullptr;
  };

  void BuildPools();
  std::int64_t DueFor(std::int64_t orderId, const SmsSchedule& s, std::int64_t now) const;
  void Refresh(Order& order, std::int64_t now);  // rented -> expired when the TTL has passed
  void End(Order& order, OrderState state, std::int64_t now);
  Slot* PickSlot(int platformId, const std::string& country, std::uint64_t draw);

  const Catalog catalog_;
  const std::uint64_t seed_;
  const int ttlMs_;
  const std::chrono::steady_clock::time_point start_;

  mutable std::mutex mu_;
  SmsSchedule defaultSms_;
  std::unordered_map<std::string, Account> accounts_;
  std::unordered_map<std::string, std::string> tokens_;     // token -> user name
  std::unordered_map<std::string, std::int64_t> cardKeys_;  // key -> amount
  std::unordered_set<std::string> usedKeys_;
  std::map<std::pair<int, std::string>, Pool> pools_;    // (platform, country) -> numbers
  std::unordered_map<std::string, Slot*> slotByNumber_;  // "platform|phone" -> slot
  std::set<std::pair<int, std::string>> blacklist_;
  std::set<int> outOfStock_;
  std::map<std::int64_t, Order> orders_;
  std::int64_t nextOrderId_ = 100001;
  std::uint64_t tokenCounter_ = 0;
  std::uint64_t rentCounter_ = 0;
};

}  // namespace jiema::sim
