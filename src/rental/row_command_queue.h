#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "rental/rental_context.h"
#include "rental/row_commands.h"

namespace jiema {

// The pop-up menu's blacklist and release, sent away from the window thread one after the other in
// the order the user chose them. The menu has no control to grey out, so a command chosen again for
// the same row while the first one is still queued or under way is dropped: each number is named in
// one request per command.
class RowCommandQueue {
 public:
  explicit RowCommandQueue(RentalContext& context);
  RowCommandQueue(const RowCommandQueue&) = delete;
  RowCommandQueue& operator=(const RowCommandQueue&) = delete;

  // Queues the command for the row `row` names. False when the same command for the same row is
  // already queued or running (nothing is queued then). When no worker can be started the queue is
  // worked off on the calling thread.
  bool Submit(const RowPick& row, bool blacklist);

  // Commands queued or running.
  int Pending() const;

 private:
  struct Command {
    RowPick row;
    bool blacklist = false;
    bool operator==(const Command&) const = default;
  };
  // Shared with the worker, which may still be finishing its last command when the queue goes.
  struct State {
    std::mutex mutex;
    std::deque<Command> commands;  // the front one is running while `working`
    bool working = false;
  };
  static void WorkOff(RentalContext& context, State& state);

  RentalContext& context_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace jiema
