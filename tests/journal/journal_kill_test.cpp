// A client killed (SIGKILL) while it journals: the file stays sound, every rent it waited for is in it,
// and the next start releases every number the killed run held.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "journal/journal_session.h"
#include "journal_fixture.h"

namespace jiema::testing {
namespace {

class CountingReleases : public NumberRequests {
 public:
  StatusReply Send(const NumberRequest& request) override {
    if (request.op != NumberOp::kCancelPhone) {
      return {};
    }
    released.insert(std::string(request.phone));
    return TextReply("released");
  }

  std::set<std::string> released;
};

// The child: rents numbers without end, polling each, and tells the parent each number once its rent
// is stored.
[[noreturn]] void JournalUntilKilled(const std::filesystem::path& folder, int report) {
  journal::JournalSession session(folder);
  session.BeginRun("me");
  for (int i = 0;; ++i) {
    const std::string phone = std::to_string(8613800000000LL + i);
    // With true the call returns only once the rent is stored, so a number reported below is
    // already in the file. The polls that follow are not awaited, which lets the kill land while
    // writes are still queued.
    session.writer().NumberRented(JournalFolder::Rent(phone, std::to_string(i)), true);
    for (int poll = 0; poll < 5; ++poll) {
      session.writer().Polled(phone, std::to_string(i));
    }
    const std::string line = phone + "\n";
    // A failed or short write leaves through _exit, without running the parent's inherited exit
    // handlers. That is a normal exit, so WIFSIGNALED in the parent turns false and the test
    // fails.
    if (write(report, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      _exit(3);
    }
  }
}

using JournalKillTest = JournalFolder;

TEST_F(JournalKillTest, AKilledWriterLeavesASoundFileWithEveryAwaitedRent) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    JournalUntilKilled(Folder(), fds[1]);
  }
  // While the parent holds a write end, fgets could not see end of file if the child died early.
  close(fds[1]);
  std::set<std::string> stored;
  FILE* reports = fdopen(fds[0], "r");
  char line[64];
  while (stored.size() < 300 && std::fgets(line, sizeof line, reports) != nullptr) {
    stored.insert(std::string(line, std::string(line).find('\n')));
  }
  // The child is still renting here, so the journal may hold more than the 300 numbers read.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  std::fclose(reports);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(stored.size(), 300u);

  {
    journal::Database db;
    ASSERT_TRUE(db.Open(File()));
    journal::Statement check = db.Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.Text(0), "ok");
  }
  journal::JournalSession next(Folder());
  ASSERT_TRUE(next.Opened());
  std::set<std::string> inJournal;
  for (const journal::RentalRow& row : next.History({})) {
    inJournal.insert(row.phone);
  }
  for (const std::string& phone : stored) {
    EXPECT_EQ(inJournal.count(phone), 1u) << phone;
  }
  CountingReleases numbers;
  next.Recover("me", numbers);
  // Compared with the journal, not with the reported numbers: rents stored after the last report
  // read must be released too.
  EXPECT_EQ(numbers.released, inJournal);
}

}  // namespace
}  // namespace jiema::testing
