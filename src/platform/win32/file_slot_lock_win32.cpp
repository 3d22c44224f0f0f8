#include <windows.h>

#include <string>

#include "platform/file_slot_lock.h"

namespace jiema {
namespace {

// 1 TiB: far beyond any journal, and far from the bytes SQLite locks (around 1 GiB). Windows locks are
// mandatory, so they must never cover bytes that are read or written.
constexpr ULONGLONG kFirstSlotByte = ULONGLONG{1} << 40;

std::wstring Wide(const std::string& utf8) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  }
  return wide;
}

HANDLE HandleOf(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

FileSlotLocks::FileSlotLocks(const std::string& utf8Path) {
  // Shares everything, so that SQLite's own handles of the file open as usual.
  const HANDLE file = CreateFileW(Wide(utf8Path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<std::intptr_t>(file);
  }
}

FileSlotLocks::~FileSlotLocks() {
  if (Opened()) {
    CloseHandle(HandleOf(handle_));  // the system drops every lock held through this handle
  }
}

SlotClaim FileSlotLocks::TryLock(int slot) {
  if (!Opened() || slot < 0 || slot >= kMaxSlots) {
    return SlotClaim::kUnavailable;
  }
  const ULONGLONG at = kFirstSlotByte + static_cast<ULONGLONG>(slot);
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  if (LockFileEx(HandleOf(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    return SlotClaim::kHeld;
  }
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? SlotClaim::kBusy
                                                                    : SlotClaim::kUnavailable;
}

}  // namespace jiema
