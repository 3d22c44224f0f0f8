#pragma once

#include <cstdint>
#include <string>

namespace jiema {

// What trying to lock a slot found.
enum class SlotClaim {
  kHeld,         // this object holds the slot now
  kBusy,         // another holder has it: another process, or another object on the same file
  kUnavailable,  // the file could not be opened or locked at all
};

// Locks on numbered slots of one file, held until this object is destroyed or the process ends,
// however it ends. A lock belongs to the file itself, not to the name it was opened by: every path that
// reaches the same file (through a link, from another working folder, another environment or another
// logon session) meets the same locks. The slots lie far beyond any data the file will ever hold, so
// they never hinder its own readers and writers, whose locks use other bytes.
class FileSlotLocks {
 public:
  static constexpr int kMaxSlots = 4096;

  // Opens the existing file at `utf8Path` for locking; nothing is locked yet.
  explicit FileSlotLocks(const std::string& utf8Path);
  ~FileSlotLocks();
  FileSlotLocks(const FileSlotLocks&) = delete;
  FileSlotLocks& operator=(const FileSlotLocks&) = delete;

  bool Opened() const { return handle_ != kNoHandle; }
  // Locks slot `slot` (0 to kMaxSlots - 1) without waiting.
  SlotClaim TryLock(int slot);

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;  // a descriptor (POSIX) or a HANDLE (Windows)
};

}  // namespace jiema
