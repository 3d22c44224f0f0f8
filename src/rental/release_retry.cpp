#include "rental/release_retry.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "service/number_replies.h"

namespace jiema {
namespace {

ReleaseOutcome OutcomeOf(const StatusReply& reply) {
  if (reply.Unanswered()) {
    return ReleaseOutcome::kGaveUp;
  }
  return ReadReturnReply(reply.text).succeeded ? ReleaseOutcome::kReleased : ReleaseOutcome::kRefused;
}

}  // namespace

ReleaseRetrier::ReleaseRetrier(NumberRequests& numbers) : numbers_(numbers) {}

ReleaseRetrier::~ReleaseRetrier() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
    return;
  }
  // The thread could never be started: tell what is left from here.
  std::unique_lock lock(mutex_);
  GiveUpWaitingLocked();
  std::deque<ReleaseResult> left = std::move(outcomes_);
  ReleaseListener* listener = listener_;
  lock.unlock();
  for (const ReleaseResult& result : left) {
    if (listener != nullptr) {
      listener->ReleaseEnded(result);
    }
  }
}

void ReleaseRetrier::Release(ReleaseOrder order) {
  ReleaseResult result;
  result.order = std::move(order);
  result.reply = Send(result.order);
  result.attempts = 1;
  std::lock_guard lock(mutex_);
  Schedule(std::move(result));
}

bool ReleaseRetrier::Settle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  if (idle_.wait_for(lock, limit, [this] { return IdleLocked(); })) {
    return true;
  }
  GiveUpWaitingLocked();
  wake_.notify_all();
  return busy_ == 0;
}

void ReleaseRetrier::SetListener(ReleaseListener* listener) {
  std::lock_guard lock(mutex_);
  listener_ = listener;
}

void ReleaseRetrier::SetBackOffForTest(std::array<std::chrono::milliseconds, 3> backOff) {
  std::lock_guard lock(mutex_);
  backOff_ = backOff;
}

void ReleaseRetrier::Schedule(ReleaseResult result) {
  if (result.reply.Unanswered() && result.attempts < kMaxAttempts && !stopping_) {
    const auto wait = backOff_[static_cast<std::size_t>(result.attempts - 1)];
    retries_.push_back({std::move(result), std::chrono::steady_clock::now() + wait});
  } else {
    result.outcome = OutcomeOf(result.reply);
    if (listener_ == nullptr || result.order.blacklist) {
      return;  // nobody to tell, nothing to retry
    }
    outcomes_.push_back(std::move(result));
  }
  StartThreadLocked();
  wake_.notify_all();
}

void ReleaseRetrier::StartThreadLocked() {
  if (thread_.joinable()) {
    return;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to spare now: the next release tries again, the destructor tells what is left.
  }
}

StatusReply ReleaseRetrier::Send(const ReleaseOrder& order) {
  return numbers_.Send({.op = order.blacklist ? NumberOp::kBlackPhone : NumberOp::kCancelPhone,
                        .projectId = order.projectId,
                        .phone = order.phone,
                        .selector = order.selector});
}

void ReleaseRetrier::GiveUpWaitingLocked() {
  for (Pending& pending : retries_) {
    pending.result.outcome = ReleaseOutcome::kGaveUp;
    if (listener_ != nullptr && !pending.result.order.blacklist) {
      outcomes_.push_back(std::move(pending.result));
    }
  }
  retries_.clear();
  idle_.notify_all();
}

bool ReleaseRetrier::IdleLocked() const {
  return retries_.empty() && outcomes_.empty() && busy_ == 0;
}

void ReleaseRetrier::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!outcomes_.empty()) {
      const ReleaseResult result = std::move(outcomes_.front());
      outcomes_.pop_front();
      ReleaseListener* listener = listener_;
      ++busy_;
      lock.unlock();
      if (listener != nullptr) {
        listener->ReleaseEnded(result);
      }
      lock.lock();
      --busy_;
      idle_.notify_all();
      continue;
    }
    if (stopping_) {
      if (retries_.empty()) {
        return;
      }
      GiveUpWaitingLocked();
      continue;
    }
    if (retries_.empty()) {
      idle_.notify_all();
      wake_.wait(lock);
      continue;
    }
    const auto next = std::min_element(retries_.begin(), retries_.end(),
                                       [](const Pending& a, const Pending& b) { return a.due < b.due; });
    if (next->due > std::chrono::steady_clock::now()) {
      // A copy: the wait lets other threads add retries, which may move the vector's elements.
      const auto due = next->due;
      wake_.wait_until(lock, due);
      continue;
    }
    ReleaseResult result = std::move(next->result);
    retries_.erase(next);
    ++busy_;
    lock.unlock();
    result.reply = Send(result.order);
    ++result.attempts;
    lock.lock();
    --busy_;
    Schedule(std::move(result));
    idle_.notify_all();
  }
}

}  // namespace jiema
