#include "rental/context_slots.h"

#include <array>
#include <atomic>

namespace jiema {
namespace {

// A handful: a process has one context; tests build a few after one another.
std::array<std::atomic<RentalContext*>, 16> g_slots{};

}  // namespace

int RegisterRentalContext(RentalContext& context) {
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    if (g_slots[i].load() == &context) {
      return static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    RentalContext* expected = nullptr;
    if (g_slots[i].compare_exchange_strong(expected, &context)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void UnregisterRentalContext(RentalContext& context) {
  for (std::atomic<RentalContext*>& slot : g_slots) {
    RentalContext* expected = &context;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

RentalContext* RentalContextAt(int slot) {
  if (slot < 0 || slot >= static_cast<int>(g_slots.size())) {
    return nullptr;
  }
  return g_slots[static_cast<std::size_t>(slot)].load();
}

}  // namespace jiema
