#include "rental/panel_one_run.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"
#include "concurrency/typed_routines.h"
#include "concurrency/ui_event_pump.h"
#include "rental/panel_one_task.h"
#include "rental/rental_texts.h"
#include "rental/task_steps.h"

namespace jiema {
namespace {

constexpr int kPoolCloseTimeoutMs = 20;
constexpr int kPoolCloseMode = 1;  // queued and running tasks still run to their end

void ReportRefusedThreads(RentalContext& context, int wanted, int running) {
  context.ui.ShowMessage(JIEMA_TEXT("系统无法再创建线程：取号数量 ") + std::to_string(wanted) +
                         JIEMA_TEXT(" 中只有 ") + std::to_string(running) +
                         JIEMA_TEXT(" 个能同时运行，请减少取号数量。"));
}

}  // namespace

void StartPanelOneRun(RentalContext& context) {
  PanelOneModel& panel = context.models.one;
  context.run.StopFlag(Panel::kOne).store(0);
  // The click holds a unit of its own until its state text is written: a task that ends at once
  // cannot say "运行完毕" before the click says "运行中".
  task_steps::BeginRunUnit(context, Panel::kOne);
  task_steps::BeginRunUnit(context, Panel::kOne);  // the task's or the monitor's
  // Nothing started: neither unit has anything to tell.
  const auto startedNothing = [&context] {
    task_steps::EndRunUnit(context, Panel::kOne, true);
    task_steps::EndRunUnit(context, Panel::kOne, true);
  };
  if (panel.count.Text() == "1") {
    if (!context.threads.Start([&context] {
          const task_steps::RunUnitEnd taskEnds(context, Panel::kOne);
          RunPanelOneTask(context);
        })) {
      startedNothing();
      ReportRefusedThreads(context, 1, 0);
      return;
    }
  } else {
    if (context.pool.BusyThreadCount() != 0) {
      startedNothing();
      return;  // tasks of an earlier run are still working
    }
    if (!StartTyped<&PanelOneMonitor>(context.monitor, context)) {
      startedNothing();
      if (context.monitor.IsRunning()) {
        return;  // the monitor of an earlier run is still submitting: as with busy tasks, nothing starts
      }
      ReportRefusedThreads(context, task_steps::CountValue(panel.count.Text()), 0);
      return;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(context.run.stateTextMutex);
    panel.status.SetPart(kStatusState, JIEMA_TEXT("当前状态：运行中......"));
  }
  task_steps::EndRunUnit(context, Panel::kOne);  // the click's
}

int PanelOneMonitor(RentalContext& context) {
  const task_steps::RunUnitEnd monitorEnds(context, Panel::kOne);
  PanelOneModel& panel = context.models.one;
  ThreadPool& pool = context.pool;

  const int wanted = task_steps::CountValue(panel.count.Text());
  context.run.StartedTaskCount(Panel::kOne).store(0);
  context.run.failureCount.store(0);
  context.run.successCount.store(0);
  if (!pool.Create(wanted, wanted)) {
    panel.status.SetPart(kStatusAccount, JIEMA_TEXT("创建失败，请重试！"));
    return 0;
  }
  if (pool.ThreadCount() < wanted) {
    // The machine refused some workers: the tasks beyond them wait in the queue for a free worker.
    ReportRefusedThreads(context, wanted, pool.ThreadCount());
  }

  // Counted by what was submitted: every submitted task runs, even one whose worker has not begun it
  // yet, so counting only the begun ones would submit (and rent) more than the count.
  int serial = 0;
  while (serial < wanted) {
    const int idle = pool.IdleThreadCount();
    if (idle > 0) {
      const int submit = std::min(idle, wanted - serial);
      for (int i = 0; i < submit; ++i) {
        task_steps::BeginRunUnit(context, Panel::kOne);  // ended by the task
        if (!SubmitTyped<&PanelOneTask>(pool, context)) {
          task_steps::EndRunUnit(context, Panel::kOne);
        }
        ++serial;
      }
      // No early leave when the rows match what was submitted: a row appears as soon as its rent goes
      // out, so with fewer workers than the count that would end the run with fewer rents than asked.
    }
    if (!pool.WaitTaskDone()) {
      break;
    }
  }
  ProcessPendingUiEvents();
  if (pool.Close(kPoolCloseMode, kPoolCloseTimeoutMs, false)) {
    panel.status.SetPart(kStatusState, JIEMA_TEXT("当前状态：运行完毕！"));
  }
  return 0;
}

void PanelOneTask(RentalContext& context) {
  const task_steps::RunUnitEnd taskEnds(context, Panel::kOne);
  const WorkerThreads::Tracked tracked(context.threads);
  if (context.threads.Closing()) {
    return;  // the window is closing: rent nothing more
  }
  RunPanelOneTask(context);
}

void StopPanelOnePool(RentalContext& context) {
  context.run.StopFlag(Panel::kOne).store(1);
  context.pool.Close(kPoolCloseMode, kPoolCloseTimeoutMs, false);
}

bool FinishPanelOneRun(RentalContext& context, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const int limitMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, limit.count()));
  bool done = context.monitor.Wait(limitMs);
  if (!context.pool.Close(kPoolCloseMode, limitMs, false)) {
    // A release-all's close is still under way (it does not wait): the pool stops when its last
    // worker ends, which offers nothing to wait on but its state.
    while (context.pool.State() != ThreadPool::kStopped && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return context.pool.State() == ThreadPool::kStopped && done;
}

}  // namespace jiema
