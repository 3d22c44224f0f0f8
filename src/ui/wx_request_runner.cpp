#include "ui/wx_request_runner.h"

#include <system_error>
#include <thread>
#include <utility>

#include <wx/app.h>

namespace jiema::ui {

WxRequestRunner::WxRequestRunner() : shared_(std::make_shared<Shared>()) {}

WxRequestRunner::~WxRequestRunner() {
  shared_->open = false;
  std::unique_lock lock(shared_->mutex);
  shared_->ended.wait(lock, [this] { return shared_->running == 0; });
}

int WxRequestRunner::Running() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->running;
}

void WxRequestRunner::Run(Request request, Done done) {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->running;
  }
  auto body = [shared = shared_, request, done]() {
    std::string reply = request();
    if (wxTheApp != nullptr) {
      // Queued, not waited for: the window thread runs it when it next handles its events.
      wxTheApp->CallAfter([shared, done, reply = std::move(reply)] {
        if (shared->open) {
          done(reply);
        }
      });
    }
    std::lock_guard lock(shared->mutex);
    --shared->running;
    shared->ended.notify_all();
  };
  try {
    std::thread(body).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the request runs here, as it would without a runner.
    body();
  }
}

}  // namespace jiema::ui
