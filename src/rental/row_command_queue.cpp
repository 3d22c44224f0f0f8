/*
 * Runs row commands one at a time on a worker that exists only while there is work. Submit appends
 * to a shared deque and starts a worker if none is working; WorkOff empties the deque in order and
 * then ends.
 */
#include "rental/row_command_queue.h"

#include <algorithm>
#include <utility>

#include "rental/worker_threads.h"

namespace jiema {

RowCommandQueue::RowCommandQueue(RentalContext& context) : context_(context) {}

bool RowCommandQueue::Submit(const RowPick& row, bool blacklist) {
  const Command command{row, blacklist};
  {
    std::lock_guard lock(state_->mutex);
    if (std::find(state_->commands.begin(), state_->commands.end(), command) != state_->commands.end()) {
      return false;
    }
    state_->commands.push_back(command);
    if (state_->working) {
      return true;  // the running worker takes it in turn
    }
    state_->working = true;
  }
  // The lambda holds the context by reference and shares the state, never `this`, so the queue
  // object may go first but the context may not.
  RentalContext& context = context_;
  if (!context.threads.Start([&context, state = state_] { WorkOff(context, *state); })) {
    WorkOff(context_, *state_);
  }
  return true;
}

int RowCommandQueue::Pending() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->commands.size());
}

// The command stays at the front while it runs, so that choosing it again meanwhile is recognised.
void RowCommandQueue::WorkOff(RentalContext& context, State& state) {
  for (;;) {
    Command command;
    {
      std::lock_guard lock(state.mutex);
      // Finding the deque empty and clearing `working` happen under one lock, so a concurrent
      // Submit is either seen here or starts a new worker.
      if (state.commands.empty()) {
        state.working = false;
        return;
      }
      command = state.commands.front();
    }
    // Runs unlocked, so Submit and Pending do not wait for the request.
    RunRowCommand(context, command.row, command.blacklist);
    std::lock_guard lock(state.mutex);
    state.commands.pop_front();
  }
}

}  // namespace jiema
