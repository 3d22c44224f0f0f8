#pragma once

namespace jiema::platform {

// A re-entrant lock for the threads of one process: a critical section on Windows, a recursive mutex
// elsewhere. The lock lives in a block of its own so that its address never moves.
struct RecursiveLock;

// Makes a free lock. Never returns nullptr (running out of memory ends the program).
RecursiveLock* NewRecursiveLock();

// Frees a lock made by NewRecursiveLock. The lock must be free.
void DeleteRecursiveLock(RecursiveLock* lock);

// Blocks until the calling thread owns the lock; the owner may enter again.
void EnterRecursiveLock(RecursiveLock* lock);

// Gives up one level of ownership. Leaving a lock the thread does not own is the caller's fault.
void LeaveRecursiveLock(RecursiveLock* lock);

// Takes the lock when it is free or already the caller's; false at once when another thread owns it.
bool TryEnterRecursiveLock(RecursiveLock* lock);

}  // namespace jiema::platform
