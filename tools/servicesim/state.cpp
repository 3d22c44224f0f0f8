// Accounts, tokens and card keys of the simulated service; the number pools are built here too.
#include <random>

#include "state.h"
#include "text_util.h"

namespace jiema::sim {
namespace {

// The same draw gives the same digits. Each step takes a remainder: with draw 100 the first is 100
// % 9 = 1, which the offset of 1 turns into the digit 2, so the first digit lies in 1 to 9.
std::string NumberDigits(std::uint64_t draw, int digits) {
  std::string out;
  for (int i = 0; i < digits; ++i) {
    // The first local digit is never 0, as with real mobile numbers.
    const std::uint64_t base = i == 0 ? 9 : 10;
    out += static_cast<char>('0' + (i == 0 ? 1 : 0) + draw % base);
    // Division binds tighter than the xor: the used digit is divided away and the rest is mixed
    // with the position, so long numbers do not run out of bits.
    draw = draw / base ^ Mix(draw, static_cast<std::uint64_t>(i));
  }
  return out;
}

// Gives 40 hex digits: 32 random ones and 8 from the counter, which keeps tokens distinct for 2^32
// logins whatever the random part. The generator is per thread and takes no simulator seed, so
// tokens differ between runs.
std::string NewToken(std::uint64_t counter) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%016llx%016llx%08llx", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(counter & 0xFFFFFFFFu));
  return buf;
}

}  // namespace

// Takes no lock, as no other thread can know the object yet. A user name or card key listed twice
// keeps its last entry.
ServiceState::ServiceState(Catalog catalog, std::uint64_t seed, SmsSchedule sms, int orderTtlMs)
    : catalog_(std::move(catalog)),
      seed_(seed),
      ttlMs_(orderTtlMs),
      start_(std::chrono::steady_clock::now()),
      defaultSms_(sms) {
  for (const auto& a : catalog_.accounts) {
    accounts_[a.username] = Account{a.password, a.email, a.balanceCents, 0};
  }
  for (const auto& k : catalog_.cardKeys)
    cardKeys_[k.key] = k.amountCents;
  BuildPools();
}

// Works in two passes: all slots are created first, then indexed by pointer. Growing a slot vector
// would move its slots, so none may be added after the index is built.
void ServiceState::BuildPools() {
  auto fill = [&](int platform, const std::string& country, const std::string& prefix, int digits, int count,
                  const std::string& city) {
    Pool& pool = pools_[{platform, country}];
    std::unordered_set<std::string> seen;
    // The cap on tries ends the loop when the digits allow too few numbers: with one local digit
    // only 9 exist, so a count of 50 stops after 1000 tries.
    for (int i = 0; static_cast<int>(pool.slots.size()) < count && i < count * 20; ++i) {
      // Depends only on seed, platform, country and index, so a seed always yields the same
      // numbers.
      const std::uint64_t draw =
          Mix(seed_, static_cast<std::uint64_t>(platform), HashText(country), static_cast<std::uint64_t>(i));
      std::string phone = prefix + NumberDigits(draw, digits);
      if (seen.insert(phone).second)
        pool.slots.push_back(Slot{phone, country, city, 0});
    }
  };
  for (const auto& p : catalog_.pools)
    fill(p.platformId, p.countryId, p.prefix, p.localDigits, p.count, p.city);
  // Platform 3 has one pool per country, keyed by its code, and its numbers carry the plus sign:
  // dial "1" gives "+1" and the local digits.
  for (const auto& c : catalog_.countries)
    fill(3, c.code, "+" + c.dial, c.localDigits, c.count, c.name);
  // The platform is part of the key because two platforms may hold the same number.
  for (auto& [key, pool] : pools_) {
    for (Slot& s : pool.slots)
      slotByNumber_[std::to_string(key.first) + "|" + s.phone] = &s;
  }
}

// A steady clock keeps due times and expiry unaffected by changes to the system time. It reads
// only a constant, so it needs no lock.
std::int64_t ServiceState::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
      .count();
}

// The outputs are written only on success. Earlier tokens of the account stay valid, so several
// clients can be logged in at once.
LoginResult ServiceState::Login(const std::string& user, const std::string& password, std::string& token,
                                AccountView& view) {
  std::lock_guard lock(mu_);
  auto it = accounts_.find(user);
  if (it == accounts_.end()) {
    // The account name may also be the e-mail address.
    for (auto a = accounts_.begin(); a != accounts_.end(); ++a) {
      // Without the test for an empty address, an empty user name would match an account that has
      // none.
      if (!a->second.email.empty() && a->second.email == user)
        it = a;
    }
  }
  if (it == accounts_.end())
    return LoginResult::kUnknownUser;
  if (it->second.password != password)
    return LoginResult::kWrongPassword;
  token = NewToken(++tokenCounter_);
  // Stores the account's own name even after a login by e-mail, since orders and balances are
  // looked up by it.
  tokens_[token] = it->first;
  view = AccountView{it->first, it->second.email, it->second.balance};
  return LoginResult::kOk;
}

bool ServiceState::Authenticate(const std::string& token, std::string& username) const {
  std::lock_guard lock(mu_);
  const auto it = tokens_.find(token);
  if (it == tokens_.end())
    return false;
  username = it->second;
  return true;
}

RegisterResult ServiceState::Register(const std::string& username, const std::string& password,
                                      const std::string& email) {
  if (username.empty())
    return RegisterResult::kEmptyName;
  // Counts bytes, not characters, so two three-byte UTF-8 characters are enough.
  if (password.size() < 6)
    return RegisterResult::kShortPassword;
  std::lock_guard lock(mu_);
  if (accounts_.count(username) != 0)
    return RegisterResult::kTaken;
  accounts_[username] = Account{password, email.empty() ? username : email, 0, 0};
  return RegisterResult::kOk;
}

bool ServiceState::Info(const std::string& username, AccountView& view) const {
  std::lock_guard lock(mu_);
  const auto it = accounts_.find(username);
  if (it == accounts_.end())
    return false;
  view = AccountView{username, it->second.email, it->second.balance};
  return true;
}

// A key works once: it moves from the open keys to the used ones, so a second try reports it as
// used, not unknown. A key for 1000 cents on a balance of 250 gives 1250.
RechargeResult ServiceState::Recharge(const std::string& username, const std::string& key,
                                      std::int64_t& amount, std::int64_t& balance) {
  if (key.empty())
    return RechargeResult::kEmptyKey;
  std::lock_guard lock(mu_);
  if (usedKeys_.count(key) != 0)
    return RechargeResult::kUsedKey;
  const auto k = cardKeys_.find(key);
  const auto a = accounts_.find(username);
  // Checked before anything changes, so a missing account does not use up the key.
  if (k == cardKeys_.end() || a == accounts_.end())
    return RechargeResult::kUnknownKey;
  amount = k->second;
  a->second.balance += amount;
  balance = a->second.balance;
  usedKeys_.insert(key);
  cardKeys_.erase(k);
  return RechargeResult::kOk;
}

std::string ServiceState::BalanceOf(const std::string& username) const {
  std::lock_guard lock(mu_);
  const auto it = accounts_.find(username);
  return it == accounts_.end() ? std::string() : FormatMoney(it->second.balance);
}

}  // namespace jiema::sim
