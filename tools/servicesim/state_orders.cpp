// Orders of the simulated service: renting a number, the SMS schedule, release, blacklist, the ledger.
#include "state.h"
#include "text_util.h"

namespace jiema::sim {
namespace {

bool KnownPlatform(int id) {
  return id == 2 || id == 3 || id == 8 || id == 9 || id == 10;
}

// The remainder 0 to 899999 plus 100000 always has six digits: 23456 becomes 123456. The same seed
// and order id repeat the same code.
std::string SmsCode(std::uint64_t seed, std::int64_t orderId) {
  const std::uint64_t v = Mix(seed, static_cast<std::uint64_t>(orderId), 0x5A5A) % 900000 + 100000;
  return std::to_string(v);
}

// Replaces every marker, 6 being its length: "Code {code}." becomes "Code 123456.". The search
// goes on behind the inserted code, so inserted text is never searched again.
std::string FillTemplate(std::string text, const std::string& code) {
  for (std::size_t pos = text.find("{code}"); pos != std::string::npos; pos = text.find("{code}", pos)) {
    text.replace(pos, 6, code);
    pos += code.size();
  }
  return text;
}

}  // namespace

// Returns the time from which a poll may deliver: a fixed delay of 2000 at time 5000 gives 7000.
// -1 means no poll will deliver until a later call sets a time.
std::int64_t ServiceState::DueFor(std::int64_t orderId, const SmsSchedule& s, std::int64_t now) const {
  switch (s.kind) {
    case SmsSchedule::Kind::kFixed:
      return now + s.minMs;
    case SmsSchedule::Kind::kRandomRange: {
      // The added 1 makes both ends possible: 1000 to 3000 gives a span of 2001 and offsets 0 to
      // 2000. The offset follows from seed and order id, so it can be repeated.
      const auto span = static_cast<std::uint64_t>(s.maxMs - s.minMs) + 1;
      return now + s.minMs +
             static_cast<std::int64_t>(Mix(seed_, static_cast<std::uint64_t>(orderId), 0xD1) % span);
    }
    case SmsSchedule::Kind::kNever:
    case SmsSchedule::Kind::kOnCommand:
      break;
  }
  return -1;
}

// Every end of an order goes through here. Call it with the mutex held and only for a rented
// order, or the reservation is returned twice. With balance 1000 and 150 reserved for a price of
// 150, delivery leaves 850 and 0, any other end 1000 and 0.
void ServiceState::End(Order& order, OrderState state, std::int64_t now) {
  OrderRecord& rec = order.rec;
  rec.state = state;
  rec.endedMs = now;
  auto it = accounts_.find(rec.username);
  if (it != accounts_.end()) {
    it->second.reserved -= rec.priceCents;
    if (state == OrderState::kDelivered) {
      it->second.balance -= rec.priceCents;
      rec.chargedCents = rec.priceCents;
    }
  }
  // Frees the number only if this order still holds it, so a later rental of the same number is
  // not disturbed.
  if (order.slot != nullptr && order.slot->busyOrder == rec.orderId)
    order.slot->busyOrder = 0;
}

// No timer runs; orders expire when a call looks at them. Rented at 1000 with a lifetime of 60000,
// an order expires at the first look from 61000 on. The caller holds the mutex.
void ServiceState::Refresh(Order& order, std::int64_t now) {
  if (order.rec.state == OrderState::kRented && now >= order.rec.rentedMs + ttlMs_) {
    End(order, OrderState::kExpired, now);
  }
}

// Tries every number of the matching pools once, from a start that depends on the draw, and
// returns null when none is free. The caller holds the mutex and must mark the slot busy before
// letting go of it.
ServiceState::Slot* ServiceState::PickSlot(int platformId, const std::string& country, std::uint64_t draw) {
  std::vector<Pool*> candidates;
  for (auto& [key, pool] : pools_) {
    if (key.first == platformId && (country.empty() || key.second == country))
      candidates.push_back(&pool);
  }
  const std::int64_t now = NowMs();
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    // With three pools and draw 10 the order is 1, 2, 0. The slot index starts from draw / 7, so
    // it does not simply follow the pool index. An empty pool skips the inner loop and with it the
    // division by zero.
    Pool& pool = *candidates[(draw + c) % candidates.size()];
    const std::size_t n = pool.slots.size();
    for (std::size_t i = 0; i < n; ++i) {
      Slot& slot = pool.slots[(draw / 7 + i) % n];
      if (blacklist_.count({platformId, slot.phone}) != 0)
        continue;
      // The holder may have outlived its time unnoticed. Refreshing it frees the number through
      // End, so it can be rented again at once.
      if (slot.busyOrder != 0) {
        auto o = orders_.find(slot.busyOrder);
        if (o != orders_.end())
          Refresh(o->second, now);
        if (slot.busyOrder != 0)
          continue;
      }
      return &slot;
    }
  }
  return nullptr;
}

// All refusals come before the new order is stored or money reserved, and the output is filled
// only on success. The project is looked up before locking because the catalog never changes.
RentResult ServiceState::Rent(const RentRequest& request, RentOutcome& out) {
  if (!KnownPlatform(request.platformId))
    return RentResult::kUnknownPlatform;
  const ProjectSeed* project = catalog_.FindProject(request.platformId, request.projectId);
  if (project == nullptr)
    return RentResult::kUnknownProject;
  std::lock_guard lock(mu_);
  auto account = accounts_.find(request.username);
  if (account == accounts_.end())
    return RentResult::kUnknownProject;
  // Open orders count against the funds: a balance of 1000 with 900 reserved leaves 100, too
  // little for a price of 150.
  if (account->second.balance - account->second.reserved < project->priceCents)
    return RentResult::kLowBalance;
  const std::int64_t now = NowMs();
  Slot* slot = nullptr;
  // A requested number is taken from the index directly, so neither the out-of-stock switch nor
  // the requested country applies to it.
  if (!request.phone.empty()) {
    const auto it = slotByNumber_.find(std::to_string(request.platformId) + "|" + request.phone);
    if (it == slotByNumber_.end() || blacklist_.count({request.platformId, request.phone}) != 0) {
      return RentResult::kPhoneUnavailable;
    }
    slot = it->second;
    if (slot->busyOrder != 0) {
      auto o = orders_.find(slot->busyOrder);
      if (o != orders_.end())
        Refresh(o->second, now);
      if (slot->busyOrder != 0)
        return RentResult::kPhoneBusy;
    }
  } else {
    if (outOfStock_.count(request.platformId) != 0)
      return RentResult::kNoStock;
    std::string country = request.country;
    // Outside platform 3 an empty country means that of the project. For platform 3 it stays empty
    // and PickSlot searches all its pools.
    if (country.empty() && request.platformId != 3)
      country = project->countryId;
    slot = PickSlot(request.platformId, country, Mix(seed_, ++rentCounter_, 0x11));
    if (slot == nullptr)
      return RentResult::kNoStock;
  }
  Order order;
  order.rec.orderId = nextOrderId_++;
  order.rec.username = request.username;
  order.rec.platformId = request.platformId;
  order.rec.projectId = request.projectId;
  order.rec.country = slot->country;
  order.rec.phone = slot->phone;
  order.rec.priceCents = project->priceCents;
  order.rec.rentedMs = now;
  // The schedule is applied once, here; changing the default later leaves this order alone.
  order.dueMs = DueFor(order.rec.orderId, defaultSms_, now);
  order.smsText = project->smsTemplate;
  order.slot = slot;
  // The busy mark and the reservation below belong together, and End undoes both.
  slot->busyOrder = order.rec.orderId;
  account->second.reserved += project->priceCents;
  // Copied before the order is moved into the map.
  out.order = order.rec;
  out.city = slot->city;
  orders_.emplace(order.rec.orderId, std::move(order));
  return RentResult::kOk;
}

// Delivery happens here, not when the due time passes: the first poll from then on sets the code
// and charges the price. Later polls return the same text without charging again.
PollResult ServiceState::Poll(const std::string& username, std::int64_t orderId, const std::string& phone,
                              PollOutcome& out) {
  std::lock_guard lock(mu_);
  auto it = orders_.find(orderId);
  // An order of another user or a phone that does not match is answered like an unknown id, and
  // the poll is not counted.
  if (it == orders_.end() || it->second.rec.username != username ||
      (!phone.empty() && phone != it->second.rec.phone)) {
    return PollResult::kUnknownOrder;
  }
  Order& order = it->second;
  const std::int64_t now = NowMs();
  ++order.rec.polls;
  // Expiry goes first. An order rented at 0, due at 30000 and living 60000, if first polled at
  // 61000, expires uncharged although its SMS was due.
  Refresh(order, now);
  if (order.rec.state == OrderState::kRented && order.dueMs >= 0 && now >= order.dueMs) {
    order.rec.smsCode = SmsCode(seed_, orderId);
    order.smsText = FillTemplate(order.smsText, order.rec.smsCode);
    End(order, OrderState::kDelivered, now);
  }
  out.order = order.rec;
  switch (order.rec.state) {
    case OrderState::kRented:
      return PollResult::kWaiting;
    case OrderState::kDelivered:
      out.smsText = order.smsText;
      return PollResult::kDelivered;
    case OrderState::kExpired:
      return PollResult::kExpired;
    case OrderState::kReleased:
    case OrderState::kBlacklisted:
      break;
  }
  return PollResult::kReleased;
}

// The client names a phone, not an order. Ids only grow, so walking the map backwards finds the
// user's newest order for it.
ReleaseResult ServiceState::Release(const std::string& username, int platformId, const std::string& phone,
                                    bool blacklist) {
  std::lock_guard lock(mu_);
  const std::int64_t now = NowMs();
  Order* newest = nullptr;
  for (auto it = orders_.rbegin(); it != orders_.rend(); ++it) {
    const OrderRecord& r = it->second.rec;
    if (r.username == username && r.platformId == platformId && r.phone == phone) {
      newest = &it->second;
      break;
    }
  }
  if (newest == nullptr)
    return ReleaseResult::kNoOrder;
  // Applies in whatever state the order is, so a number can be blacklisted after delivery or
  // expiry too. Such a call succeeds and leaves the ended order and its charge as they are.
  if (blacklist)
    blacklist_.insert({platformId, phone});
  Refresh(*newest, now);
  if (newest->rec.state == OrderState::kRented) {
    End(*newest, blacklist ? OrderState::kBlacklisted : OrderState::kReleased, now);
    return ReleaseResult::kOk;
  }
  if (blacklist)
    return ReleaseResult::kOk;
  return newest->rec.state == OrderState::kDelivered ? ReleaseResult::kAlreadyDelivered
                                                     : ReleaseResult::kNoOrder;
}

// Refreshes each order first, so overdue ones appear as expired and return their reservation. The
// records come in order of id.
std::vector<OrderRecord> ServiceState::Ledger() {
  std::lock_guard lock(mu_);
  const std::int64_t now = NowMs();
  std::vector<OrderRecord> out;
  out.reserve(orders_.size());
  for (auto& [id, order] : orders_) {
    Refresh(order, now);
    out.push_back(order.rec);
  }
  return out;
}

// Only moves the due time; the code and the charge wait for the next poll.
bool ServiceState::DeliverNow(std::int64_t orderId) {
  std::lock_guard lock(mu_);
  auto it = orders_.find(orderId);
  if (it == orders_.end() || it->second.rec.state != OrderState::kRented)
    return false;
  it->second.dueMs = NowMs();
  return true;
}

// The inner block releases the mutex before DeliverNow locks it again, which would otherwise
// deadlock. If the order ends in between, DeliverNow checks the state itself and returns false.
// Ids start at 100001, so 0 can mean not found.
bool ServiceState::DeliverNowByPhone(const std::string& phone) {
  std::int64_t id = 0;
  {
    std::lock_guard lock(mu_);
    for (auto it = orders_.rbegin(); it != orders_.rend(); ++it) {
      if (it->second.rec.phone == phone && it->second.rec.state == OrderState::kRented) {
        id = it->first;
        break;
      }
    }
  }
  return id != 0 && DeliverNow(id);
}

void ServiceState::SetDefaultSchedule(const SmsSchedule& schedule) {
  std::lock_guard lock(mu_);
  defaultSms_ = schedule;
}

// The delay counts from now, not from the rental, and a schedule of kNever or kOnCommand cancels a
// pending delivery.
bool ServiceState::SetOrderSchedule(std::int64_t orderId, const SmsSchedule& schedule) {
  std::lock_guard lock(mu_);
  auto it = orders_.find(orderId);
  if (it == orders_.end() || it->second.rec.state != OrderState::kRented)
    return false;
  it->second.dueMs = DueFor(orderId, schedule, NowMs());
  return true;
}

// Ends the order whatever time it has left; the reservation returns and the number is free at
// once.
bool ServiceState::ExpireNow(std::int64_t orderId) {
  std::lock_guard lock(mu_);
  auto it = orders_.find(orderId);
  if (it == orders_.end() || it->second.rec.state != OrderState::kRented)
    return false;
  End(it->second, OrderState::kExpired, NowMs());
  return true;
}

bool ServiceState::IsBlacklisted(int platformId, const std::string& phone) const {
  std::lock_guard lock(mu_);
  return blacklist_.count({platformId, phone}) != 0;
}

// Sets a mark only: the numbers and running orders stay as they are, and repeating a call changes
// nothing.
void ServiceState::SetStockEnabled(int platformId, bool enabled) {
  std::lock_guard lock(mu_);
  if (enabled) {
    outOfStock_.erase(platformId);
  } else {
    outOfStock_.insert(platformId);
  }
}

}  // namespace jiema::sim
