#include "rental/context_slots.h"

#include <array>
#include <atomic>

namespace jiema {
namespace {

// A handful: a process has one context; tests build a few after one another.
std::array<std::atomic<RentalContext*>, 16> gSlots{};

}  // namespace

int RegisterRentalContext(RentalContext& context) {
  for (std::size_t i = 0; i < gSlots.size(); ++i) {
    if (gSlots[i].load() == &context) {
      return static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i < gSlots.size(); ++i) {
    RentalContext* expected = nullptr;
    if (gSlots[i].compare_exchange_strong(expected, &context)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void UnregisterRentalContext(RentalContext& context) {
  for (std::atomic<RentalContext*>& slot : gSlots) {
    RentalContext* expected = &context;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

RentalContext* RentalContextAt(int slot) {
  if (slot < 0 || slot >= static_cast<int>(gSlots.size())) {
    return nullptr;
  }
  return gSlots[static_cast<std::size_t>(slot)].load();
}

}  // namespace jiema
