#pragma once

#include <cstdint>

#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"

// Typed work for the pool and the thread object: a routine that takes an object of the caller's,
// instead of the plain integer arguments of their routine interfaces.
namespace jiema {

namespace typed_detail {

// An object's address in a pool task's two integer arguments: the low and the high 32 bits.
static_assert(sizeof(std::uintptr_t) <= 2 * sizeof(std::uint32_t));

inline int LowHalf(const void* object) {
  return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object)));
}

inline int HighHalf(const void* object) {
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
  return static_cast<int>(static_cast<std::uint32_t>(address >> 32U));
}

template <typename T>
T& Joined(int low, int high) {
  const std::uint64_t address =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32U) | static_cast<std::uint32_t>(low);
  return *reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

template <typename T, void (*Routine)(T&)>
void PoolTask(int low, int high) {
  Routine(Joined<T>(low, high));
}

template <typename T, int (*Routine)(T&)>
int ThreadEntry(void* object) {
  return Routine(*static_cast<T*>(object));
}

}  // namespace typed_detail

// Queues Routine(target) on `pool`: a task as Submit queues it (one packet, no allocation), whose two
// integer arguments carry the object's address. `target` must outlive the task.
template <auto Routine, typename T>
bool SubmitTyped(ThreadPool& pool, T& target) {
  return pool.Submit(&typed_detail::PoolTask<T, Routine>, typed_detail::LowHalf(&target),
                     typed_detail::HighHalf(&target));
}

// Runs Routine(target) on a new thread of `thread`, with the options of ThreadObject::Start; its
// result is the exit code. `target` must outlive the thread.
template <auto Routine, typename T>
bool StartTyped(ThreadObject& thread, T& target, const ThreadObject::StartOptions& options = {}) {
  return thread.StartEntry(&typed_detail::ThreadEntry<T, Routine>, &target, options);
}

}  // namespace jiema
