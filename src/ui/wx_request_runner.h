#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/request_runner.h"

namespace jiema::ui {

// The windows' requests on worker threads: each request runs on a thread of its own and its reply
// comes back to the window thread as a queued call, so the window keeps drawing and taking input
// meanwhile. No worker waits for the window thread. The destructor (window thread, at program end)
// drops the replies still to come and waits for the requests under way, which end with their
// time-outs, so that none of them outlives the objects it reads.
class WxRequestRunner final : public RequestRunner {
 public:
  WxRequestRunner();
  ~WxRequestRunner() override;
  WxRequestRunner(const WxRequestRunner&) = delete;
  WxRequestRunner& operator=(const WxRequestRunner&) = delete;

  void Run(Request request, Done done) override;

  // Requests whose worker has not ended yet.
  int Running() const;

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool open = true;  // replies are delivered while true (window thread only)
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace jiema::ui
