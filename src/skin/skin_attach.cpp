#include "skin/skin_attach.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "platform/image_memory.h"

namespace jiema {
namespace {

struct KeptSkinStore {
  std::mutex mutex;
  std::vector<std::uint8_t> data;
  int first = 0;
  int second = 0;
  int third = 0;
};

KeptSkinStore& Store() {
  static KeptSkinStore store;  // released with the other static objects at exit
  return store;
}

}  // namespace

int AttachSkin(const MemoryLibrary& library, std::string_view export_name,
               std::span<const std::uint8_t> skin_data, std::string_view password, int first, int second,
               int third) {
  {
    KeptSkinStore& store = Store();
    std::lock_guard lock(store.mutex);
    store.data.assign(skin_data.begin(), skin_data.end());
    store.first = first;
    store.second = second;
    store.third = third;
  }
  if (export_name.empty()) {
    return 0;
  }
  const std::uintptr_t routine = library.FindExport(export_name);
  if (routine == 0) {
    return 0;
  }
  const std::string password_text(password);
  const auto as_argument = [](int value) {
    return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value));
  };
  const std::array<std::uintptr_t, 6> arguments{
      reinterpret_cast<std::uintptr_t>(skin_data.data()),
      as_argument(static_cast<int>(skin_data.size())),
      password.empty() ? std::uintptr_t{0} : reinterpret_cast<std::uintptr_t>(password_text.c_str()),
      as_argument(first),
      as_argument(second),
      as_argument(third)};
  return platform::CallImageRoutine(routine, arguments);
}

KeptSkin KeptSkinData() {
  KeptSkinStore& store = Store();
  std::lock_guard lock(store.mutex);
  return KeptSkin{store.data, store.first, store.second, store.third};
}

}  // namespace jiema
