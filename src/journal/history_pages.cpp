/*
 * Serves rows of a long id list from the store in pages held in a small map. Row turns an index
 * into a page number, Page returns that page from the map or reads it, and Show replaces the ids
 * and empties the map. ReadRows walks a whole list in the same page size but bypasses the cache.
 */
#include "journal/history_pages.h"

#include <algorithm>
#include <utility>

namespace jiema::journal {

void HistoryPages::Show(std::vector<std::int64_t> ids) {
  ids_ = std::move(ids);
  pages_.clear();
}

const std::vector<RentalRow>& HistoryPages::Page(std::size_t page) {
  if (auto cached = pages_.find(page); cached != pages_.end()) {
    return cached->second;
  }
  if (pages_.size() >= kCachedPages) {
    // The page farthest from the one asked for is the least likely to be drawn again soon.
    auto farthest = pages_.begin();
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
      // Page numbers are unsigned, so the smaller is subtracted from the larger; with pages 0 to 7
      // cached, asking for 8 evicts 0.
      const auto distance = [page](std::size_t other) { return other > page ? other - page : page - other; };
      if (distance(it->first) > distance(farthest->first)) {
        farthest = it;
      }
    }
    pages_.erase(farthest);
  }
  const std::size_t from = page * kPageRows;
  // With 450 ids, page 2 starts at 400 and holds 50. A start past the end would wrap this
  // subtraction; Row's bounds check prevents that.
  const std::size_t count = std::min(kPageRows, ids_.size() - from);
  ++pagesRead_;
  return pages_.emplace(page, store_.Rentals(ids_.data() + from, count)).first->second;
}

const RentalRow* HistoryPages::Row(std::size_t index) {
  if (index >= ids_.size()) {
    return nullptr;
  }
  const std::vector<RentalRow>& rows = Page(index / kPageRows);
  const std::int64_t id = ids_[index];
  // A page is complete unless a rental vanished from the file; then find the row by its id.
  const std::size_t at = index % kPageRows;
  if (at < rows.size() && rows[at].id == id) {
    // Points into the cached page: valid until Show or an eviction drops it.
    return &rows[at];
  }
  // Missing ids are skipped, so later rows sit earlier than their index says.
  const auto found =
      std::find_if(rows.begin(), rows.end(), [id](const RentalRow& row) { return row.id == id; });
  return found != rows.end() ? &*found : nullptr;
}

std::optional<std::vector<RentalRow>> ReadRows(const JournalStore& store,
                                               const std::vector<std::int64_t>& ids,
                                               const std::function<bool()>& stop) {
  std::vector<RentalRow> rows;
  rows.reserve(ids.size());
  for (std::size_t from = 0; from < ids.size(); from += HistoryPages::kPageRows) {
    if (stop()) {
      return std::nullopt;
    }
    std::vector<RentalRow> page =
        store.Rentals(ids.data() + from, std::min(HistoryPages::kPageRows, ids.size() - from));
    std::move(page.begin(), page.end(), std::back_inserter(rows));
  }
  return rows;
}

}  // namespace jiema::journal
