// How long the window thread stops answering while the tab "历史记录" exports 100,000 rentals to CSV: the
// real page in a window, its list loaded with the whole journal, and the export started as the button
// starts it. The window thread's longest pause (between two ticks of a 5 ms timer) is the figure; the
// time until the file is written is printed beside it. Runs on a display (xvfb-run on a server).
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <wx/frame.h>
#include <wx/notebook.h>

#include "big_journal.h"
#include "journal/journal_session.h"
#include "ui/history_page.h"
#include "ui_driver.h"

namespace {

constexpr int kRentals = 100000;
constexpr int kRounds = 3;
constexpr auto kLimit = std::chrono::minutes(2);

long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

int Run() {
  using jiema::ui::testing::PumpUntil;
  const auto made = std::chrono::steady_clock::now();
  jiema::bench::BigJournal journal(kRentals);
  std::printf("journal of %d rentals made in %lld ms\n", kRentals, MsSince(made));
  jiema::journal::JournalSession session(journal.folder());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "history export");
  auto* tabs = new wxNotebook(frame, wxID_ANY);
  jiema::ui::HistoryPage* page = jiema::ui::AddHistoryPage(
      *tabs, session,
      [](const wxString& text, const wxString&) { std::fprintf(stderr, "%s\n", text.utf8_str().data()); });
  frame->Show();
  page->Reload();
  if (!PumpUntil([page] { return !page->Loading() && page->list()->Count() == kRentals; }, kLimit)) {
    std::fprintf(stderr, "the history did not load\n");
    return 1;
  }
  const std::filesystem::path file = journal.folder() / "history.csv";
  int result = 0;
  for (int round = 1; round <= kRounds && result == 0; ++round) {
    const auto started = std::chrono::steady_clock::now();
    bool ended = false;
    const jiema::ui::testing::WindowPause pause = jiema::ui::testing::LongestPauseDuring([&] {
      page->ExportCsv(wxString(file.wstring()));
      ended = PumpUntil([page] { return !page->Exporting(); }, kLimit);
    });
    const long long doneMs = MsSince(started);
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    if (!ended || error) {
      std::fprintf(stderr, "round %d: the export did not end with a file\n", round);
      result = 1;
    }
    jiema::ui::testing::ReportPause("an export of " + std::to_string(kRentals) + " rows", pause);
    std::printf("round %d: file of %ju bytes written %lld ms after the click\n", round,
                static_cast<std::uintmax_t>(error ? 0 : bytes), doneMs);
  }
  frame->Destroy();
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int result = jiema::ui::testing::RunWithWindows(argc, argv, Run);
  if (result == 2) {
    std::fprintf(stderr, "no display (run it under xvfb-run)\n");
  }
  return result;
}
