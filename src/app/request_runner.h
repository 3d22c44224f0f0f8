#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace jiema {

// Where the windows' logic sends a request that may take long. The window thread must keep drawing
// and taking input meanwhile, so `request` runs away from it (on a worker in the program) and `done`
// runs afterwards on the window thread with the reply. Requests started one after the other from
// continuations keep their order; the runner never makes the worker wait for the window thread.
class RequestRunner {
 public:
  using Request = std::function<std::string()>;
  using Done = std::function<void(std::string)>;

  virtual ~RequestRunner() = default;
  virtual void Run(Request request, Done done) = 0;
};

// Runs the request and its continuation at once on the calling thread: the command line and the tests
// of the logic, where nothing has to be kept alive meanwhile.
class InlineRequestRunner final : public RequestRunner {
 public:
  void Run(Request request, Done done) override { done(request()); }
};

// The process-wide inline runner, the default of the windows' logic.
RequestRunner& InlineRequests();

// The part of a window's logic that must outlive none of its continuations: a continuation made
// through `Guard` does nothing once the owner is gone (the window closed while its request ran).
class ContinuationGuard {
 public:
  template <typename Function>
  auto Guard(Function function) const {
    return [alive = std::weak_ptr<const int>(alive_), function = std::move(function)](auto&&... args) {
      if (alive.lock()) {
        function(std::forward<decltype(args)>(args)...);
      }
    };
  }

 private:
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace jiema
