// The history list's rows read a page at a time: any row of a long list is the right one, whichever
// order the pages are drawn in, and a journal written by the previous schema keeps its rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/history_pages.h"
#include "journal/journal_schema.h"
#include "journal/journal_store.h"
#include "journal_fixture.h"

namespace jiema::testing {
namespace {

using journal::HistoryPages;
using journal::JournalStore;

class HistoryPagesTest : public JournalFolder {
 protected:
  static constexpr int kRentals = 2 * static_cast<int>(HistoryPages::kPageRows) + 50;

  void SetUp() override {
    JournalFolder::SetUp();
    ASSERT_TRUE(store.Open(File()));
    ASSERT_TRUE(store.Begin());
    const auto run = store.BeginRun("me", 0);
    for (int i = 0; i < kRentals; ++i) {
      // Every third number on panel two, so that a phone filter picks rows from every page.
      store.AddRental(run, "me",
                      Rent((i % 3 == 0 ? "+44" : "86") + std::to_string(1000 + i), std::to_string(i)));
    }
    ASSERT_TRUE(store.Commit());
  }

  JournalStore store;
};

TEST_F(HistoryPagesTest, EveryRowIsTheRightOneWhicheverPagesAreDrawnFirst) {
  HistoryPages pages(store);
  pages.Show(store.HistoryIds({}));
  ASSERT_EQ(pages.Count(), static_cast<std::size_t>(kRentals));
  // Newest first: row i is the rental with order id kRentals - 1 - i. Drawn from the end backwards,
  // then jumping around, as a scroll bar dragged and a list scrolled back do.
  const std::vector<std::size_t> order{449, 400, 399, 200, 199, 0, 1, 250, 449, 0};
  for (std::size_t index : order) {
    const journal::RentalRow* row = pages.Row(index);
    ASSERT_NE(row, nullptr) << index;
    EXPECT_EQ(row->orderId, std::to_string(kRentals - 1 - static_cast<int>(index))) << index;
  }
  EXPECT_EQ(pages.PagesRead(), 3u);  // one read per page, however often its rows are asked for
  EXPECT_EQ(pages.Row(kRentals), nullptr);

  const auto all = *journal::ReadRows(store, pages.ids(), [] { return false; });
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kRentals));
  EXPECT_EQ(all.front().orderId, std::to_string(kRentals - 1));
  EXPECT_EQ(all.back().orderId, "0");
}

TEST_F(HistoryPagesTest, ReadingEveryRowGivesUpBetweenTwoPagesWhenAsked) {
  const std::vector<std::int64_t> ids = store.HistoryIds({});
  int asked = 0;
  EXPECT_FALSE(journal::ReadRows(store, ids, [&asked] { return ++asked > 2; }).has_value());
  EXPECT_EQ(asked, 3);  // asked before each page: two read, the third never
  const auto all = journal::ReadRows(store, ids, [] { return false; });
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), ids.size());
  EXPECT_EQ(all->front().id, ids.front());
  EXPECT_EQ(all->back().id, ids.back());
}

TEST_F(HistoryPagesTest, AFilteredListSpreadOverTheWholeFileReadsOnlyItsOwnRows) {
  HistoryPages pages(store);
  journal::HistoryFilter filter;
  filter.phone = "+44";
  pages.Show(store.HistoryIds(filter));
  ASSERT_EQ(pages.Count(), static_cast<std::size_t>((kRentals + 2) / 3));
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    ASSERT_NE(pages.Row(i), nullptr) << i;
    EXPECT_EQ(pages.Row(i)->phone.rfind("+44", 0), 0u) << i;
    if (i > 0) {
      EXPECT_LT(pages.Row(i)->id, pages.Row(i - 1)->id) << i;
    }
  }
  // An id the file does not hold (a stale list) shows as no row; its neighbours stay right.
  pages.Show({store.HistoryIds({})[0], 999999, store.HistoryIds({})[1]});
  EXPECT_EQ(pages.Row(1), nullptr);
  ASSERT_NE(pages.Row(2), nullptr);
  EXPECT_EQ(pages.Row(2)->orderId, std::to_string(kRentals - 2));
}

using HistorySchemaTest = JournalFolder;

TEST_F(HistorySchemaTest, AFileOfTheFirstSchemaGetsTheHistoryIndexesAndKeepsItsRows) {
  {
    JournalStore store;
    ASSERT_TRUE(store.Open(File()));
    store.AddRental(store.BeginRun("me", 0), "me", Rent("8613800001", "1"));
  }
  {
    journal::Database db;
    ASSERT_TRUE(db.Open(File()));
    ASSERT_TRUE(
        db.Execute("DROP INDEX rentals_by_project; DROP INDEX rentals_by_day; PRAGMA user_version = 1"));
  }
  JournalStore store;
  ASSERT_TRUE(store.Open(File()));
  journal::Database db;
  ASSERT_TRUE(db.Open(File()));
  journal::Statement indexes =
      db.Prepare("SELECT count(*) FROM sqlite_master WHERE name IN ('rentals_by_project', 'rentals_by_day')");
  ASSERT_TRUE(indexes.Step());
  EXPECT_EQ(indexes.Int(0), 2);
  journal::HistoryFilter filter;
  filter.project = "WeChat";
  ASSERT_EQ(store.HistoryIds(filter).size(), 1u);
  EXPECT_EQ(store.History(filter)[0].phone, "8613800001");
}

}  // namespace
}  // namespace jiema::testing
