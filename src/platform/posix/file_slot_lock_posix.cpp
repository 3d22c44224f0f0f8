#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_slot_lock.h"

namespace jiema {
namespace {

// 1 TiB: far beyond any journal, and far from the bytes SQLite locks (around 1 GiB).
constexpr off_t kFirstSlotByte = off_t{1} << 40;

}  // namespace

FileSlotLocks::FileSlotLocks(const std::string& utf8Path) {
  const int fd = open(utf8Path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    handle_ = fd;
  }
}

FileSlotLocks::~FileSlotLocks() {
  if (Opened()) {
    close(static_cast<int>(handle_));  // drops every lock this object holds
  }
}

SlotClaim FileSlotLocks::TryLock(int slot) {
  if (!Opened() || slot < 0 || slot >= kMaxSlots) {
    return SlotClaim::kUnavailable;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kFirstSlotByte + slot;
  lock.l_len = 1;
#if defined(F_OFD_SETLK)
  // Owned by this open file, not by the process: SQLite closing one of its own descriptors of the same
  // file does not drop it, and two objects in one process exclude each other as two processes do.
  const int command = F_OFD_SETLK;
#else
  const int command = F_SETLK;
#endif
  if (fcntl(static_cast<int>(handle_), command, &lock) == 0) {
    return SlotClaim::kHeld;
  }
  return errno == EAGAIN || errno == EACCES ? SlotClaim::kBusy : SlotClaim::kUnavailable;
}

}  // namespace jiema
