#pragma once

#include <windows.h>

#include <atomic>

namespace jiema::platform {

// Owns an open WinINet or WinHTTP request handle and ends the exchange when its total deadline
// passes, whatever phase it is in (the wait for the header block included): a pool timer closes the
// handle, which cancels the call another thread is blocked in, as both stacks document. The handle
// is closed once, by the timer or by the destructor; after the deadline the owner must not use it.
// (Between two calls of the owner the closed handle's number could in principle be given to a new
// handle before the owner sees expired(); the owner checks before every call to keep that window to
// a few instructions.)
class RequestDeadline {
 public:
  using CloseFunction = BOOL(WINAPI*)(void*);

  RequestDeadline(void* handle, CloseFunction close, int totalMs) : handle_(handle), close_(close) {
    if (handle_ != nullptr && totalMs > 0 &&
        !CreateTimerQueueTimer(&timer_, nullptr, &Expire, this, static_cast<DWORD>(totalMs), 0,
                               WT_EXECUTEONLYONCE)) {
      timer_ = nullptr;
    }
  }
  ~RequestDeadline() {
    if (timer_ != nullptr) {
      DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);  // waits for a running callback
    }
    if (handle_ != nullptr && !expired_.load()) {
      close_(handle_);
    }
  }
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;

  void* get() const { return handle_; }
  bool expired() const { return expired_.load(); }

 private:
  static void CALLBACK Expire(void* self, BOOLEAN) {
    auto* deadline = static_cast<RequestDeadline*>(self);
    deadline->expired_.store(true);
    deadline->close_(deadline->handle_);
  }

  void* handle_;
  CloseFunction close_;
  HANDLE timer_ = nullptr;
  std::atomic<bool> expired_{false};
};

}  // namespace jiema::platform
