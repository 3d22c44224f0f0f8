// The user gives up the release at the program's end while the service holds the releases: the journal
// keeps what the releases that were answered did, and the next start gives back every other number of
// the run, those whose release was under way and those never sent.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "app/core_session.h"
#include "journal/journal_session.h"
#include "journal_fixture.h"
#include "rental/release_progress.h"
#include "rental/rental_lifetime.h"
#include "support/quiet_rental.h"
#include "text/cp936.h"

namespace jiema::testing {
namespace {

constexpr int kLive = 20;
constexpr int kAnswered = 5;  // then the service answers no release any more
constexpr int kUnderWay = 8;  // the releases of one release-all that go out at once

// A service that answers the first kAnswered releases and holds every later one for good.
class HoldingService : public UnansweredNumbers {
 public:
  StatusReply Send(const NumberRequest& request) override {
    if (request.op != NumberOp::kCancelPhone) {
      return {};
    }
    std::unique_lock lock(mutex_);
    const int call = ++calls_;
    changed_.notify_all();
    if (call <= kAnswered) {
      return {200, Utf8ToCp936(R"({"code":200,"message":"释放成功"})")};
    }
    changed_.wait(lock, [] { return false; });
    return {};
  }

  void WaitForCalls(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return calls_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
};

std::string PhoneOf(int i) {
  return std::to_string(8613900000000LL + i);
}

// The child: panel one holds kLive numbers, the window closes, and once the answered releases are back
// and the held ones under way the user gives up; the process ends there, as the client's does.
[[noreturn]] void GiveUpTheReleaseAtTheEnd(const std::filesystem::path& folder) {
  HoldingService service;
  NoCatalogues catalogues;
  SilentUi ui;
  auto* core = new CoreSession(service, catalogues, ui, folder);  // never destroyed: the process just ends
  core->BeginRun("me");
  NumberListModel& list = core->models().one.list;
  for (int i = 0; i < kLive; ++i) {
    core->journal().writer().NumberRented(JournalFolder::Rent(PhoneOf(i), std::to_string(i)), true);
    NumberRowCells cells;
    cells[kColumnPhone] = PhoneOf(i);
    list.SetRental(list.AppendRow(cells), RowRental{"P1", 1});
  }
  auto* progress = new ReleaseProgress;
  new std::thread([core, progress] { CloseRental(core->context(), std::chrono::seconds(60), progress); });
  // Each sender's next request goes out after its answered one has been journaled.
  service.WaitForCalls(kAnswered + kUnderWay);
  core->Abandon();
  std::_Exit(progress->Done() == kAnswered ? 0 : 4);
}

using JournalAbandonTest = JournalFolder;

TEST_F(JournalAbandonTest, NextStartGivesBackWhatTheGivenUpReleaseLeft) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    GiveUpTheReleaseAtTheEnd(Folder());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  journal::JournalSession next(Folder());
  ASSERT_TRUE(next.Opened());
  std::set<std::string> released;
  std::set<std::string> left;
  for (const journal::RentalRow& row : next.History({})) {
    (row.state == "released" ? released : left).insert(row.phone);
  }
  EXPECT_EQ(released.size(), static_cast<std::size_t>(kAnswered));
  EXPECT_EQ(released.size() + left.size(), static_cast<std::size_t>(kLive));

  class Counting : public HoldingService {
   public:
    StatusReply Send(const NumberRequest& request) override {
      EXPECT_EQ(request.op, NumberOp::kCancelPhone);
      sent.insert(std::string(request.phone));
      EXPECT_EQ(request.selector, 1);
      return {200, Utf8ToCp936(R"({"code":200,"message":"释放成功"})")};
    }
    std::set<std::string> sent;
  } recovery;
  next.Recover("me", recovery);
  EXPECT_EQ(recovery.sent, left);
}

}  // namespace
}  // namespace jiema::testing
