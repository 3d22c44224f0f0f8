/*
 * Keeps a copy of the skin data and numbers in one mutex-guarded store, then calls the library's
 * export with the caller's original data. The copy is made before the export is looked up, so
 * KeptSkinData returns it even when AttachSkin gives 0.
 */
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

int AttachSkin(const MemoryLibrary& library, std::string_view exportName,
               std::span<const std::uint8_t> skinData, std::string_view password, int first, int second,
               int third) {
  {
    // The lock ends with this block, before the export runs. The mutex is not recursive, so a call
    // back into KeptSkinData from the export would otherwise deadlock.
    KeptSkinStore& store = Store();
    std::lock_guard lock(store.mutex);
    store.data.assign(skinData.begin(), skinData.end());
    store.first = first;
    store.second = second;
    store.third = third;
  }
  if (exportName.empty()) {
    return 0;
  }
  const std::uintptr_t routine = library.FindExport(exportName);
  if (routine == 0) {
    return 0;
  }
  // A string_view need not end in a zero, hence this copy. It lives until AttachSkin returns, so
  // the pointer is good only during the call.
  const std::string passwordText(password);
  // Sign-extends to pointer width, so -1 becomes all one bits.
  const auto asArgument = [](int value) {
    return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value));
  };
  const std::array<std::uintptr_t, 6> arguments{
      reinterpret_cast<std::uintptr_t>(skinData.data()),
      asArgument(static_cast<int>(skinData.size())),
      password.empty() ? std::uintptr_t{0} : reinterpret_cast<std::uintptr_t>(passwordText.c_str()),
      asArgument(first),
      asArgument(second),
      asArgument(third)};
  return platform::CallImageRoutine(routine, arguments);
}

KeptSkin KeptSkinData() {
  KeptSkinStore& store = Store();
  std::lock_guard lock(store.mutex);
  return KeptSkin{store.data, store.first, store.second, store.third};
}

}  // namespace jiema
