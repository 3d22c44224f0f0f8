#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rental/rental_ports.h"

namespace jiema {

// How long the end of the program waits for the retries of releases the service has not answered yet:
// the 1 + 2 + 4 s of waiting between the attempts and a few seconds for the replies. An attempt still
// in flight then ends within the request routine's own time-outs.
inline constexpr std::chrono::seconds kExitRetryLimit{10};

// Why a number is given back.
enum class ReleaseReason {
  kTimeOut,         // no SMS within the poll count
  kRowCommand,      // "释放手机号" on its row
  kReleaseAll,      // "全部释放"
  kExit,            // the main window closing (panel one)
  kUnpollableRent,  // the rent said success with a number the panel cannot poll
};

// What became of a release.
enum class ReleaseOutcome {
  kReleased,  // the service answered with a success word ("释放成功")
  kRefused,   // the service answered otherwise (already finished, unknown order, ...)
  kGaveUp,    // no answer after every attempt, or the program ended before the next one
};

struct ReleaseOrder {
  std::string projectId;
  std::string phone;  // as shown in the row (local code page)
  int selector = 0;
  ReleaseReason reason = ReleaseReason::kTimeOut;
  // A blacklist ("拉黑") instead of a release: retried alike, its outcome is not told to the listener
  // (each attempt's reply is journaled as the blacklist's own).
  bool blacklist = false;
};

struct ReleaseResult {
  ReleaseOrder order;
  ReleaseOutcome outcome = ReleaseOutcome::kGaveUp;
  int attempts = 0;   // requests sent, 1 to 4
  StatusReply reply;  // of the last attempt
};

// Told the outcome of every release, exactly once per release. The journal records it.
//
// Called on the releases' own thread, one outcome at a time, in the order the outcomes became known:
// never on the window thread and never while a lock of the rental workflows is held. It should return
// promptly: later outcomes and retries wait for it.
class ReleaseListener {
 public:
  virtual ~ReleaseListener() = default;
  virtual void ReleaseEnded(const ReleaseResult& result) = 0;
};

// Gives numbers back to the service. The first request goes out on the calling thread, as the row
// commands and the release loops have always sent it; a request the service never answered (no
// reply, a reset, a time-out, a 5xx status) is retried on the releases' own thread after 1, 2 and 4
// seconds, so the window thread never waits for a retry. The user-visible texts of a release do not
// depend on its outcome.
class ReleaseRetrier {
 public:
  explicit ReleaseRetrier(NumberRequests& numbers);
  // Gives up the retries still waiting (their outcome is told as kGaveUp) and ends the thread once
  // an attempt in flight has returned.
  ~ReleaseRetrier();
  ReleaseRetrier(const ReleaseRetrier&) = delete;
  ReleaseRetrier& operator=(const ReleaseRetrier&) = delete;

  // Sends the release now; when unanswered, schedules the retries and returns at once.
  void Release(ReleaseOrder order);

  // Waits until every release has its outcome told, at most `limit`; the retries still waiting then
  // are given up. False when an attempt was still in flight at the limit.
  bool Settle(std::chrono::milliseconds limit);

  // The listener may be set or cleared at any time; it must stay alive until it is replaced, cleared
  // or the retrier is destroyed.
  void SetListener(ReleaseListener* listener);

  // Shorter waits between the attempts, for tests.
  void SetBackOffForTest(std::array<std::chrono::milliseconds, 3> backOff);

  static constexpr int kMaxAttempts = 4;

 private:
  struct Pending {
    ReleaseResult result;
    std::chrono::steady_clock::time_point due;
  };

  void Run();
  StatusReply Send(const ReleaseOrder& order);
  void Schedule(ReleaseResult result);  // with the lock held
  void StartThreadLocked();
  void GiveUpWaitingLocked();
  bool IdleLocked() const;

  NumberRequests& numbers_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::array<std::chrono::milliseconds, 3> backOff_{std::chrono::seconds(1), std::chrono::seconds(2),
                                                    std::chrono::seconds(4)};
  std::vector<Pending> retries_;        // waiting for their next attempt
  std::deque<ReleaseResult> outcomes_;  // known, not told yet
  int busy_ = 0;                        // attempts or tellings in progress on the thread
  bool stopping_ = false;
  ReleaseListener* listener_ = nullptr;
  std::thread thread_;
};

}  // namespace jiema
