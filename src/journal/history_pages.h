#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "journal/journal_store.h"

namespace jiema::journal {

// The rows of a history list, read a page at a time. The list first learns which rentals it shows
// (their ids, newest first, read where waiting does not matter); asking for a row then reads at most
// the one page that holds it, so a list of any length costs one page per screenful drawn. A few pages
// stay cached for scrolling back and forth; a new list of ids drops them (the rows may have changed).
class HistoryPages {
 public:
  static constexpr std::size_t kPageRows = 200;
  static constexpr std::size_t kCachedPages = 8;

  // `store` is read on the thread that asks for rows and must outlive this object.
  explicit HistoryPages(const JournalStore& store) : store_(store) {}

  void Show(std::vector<std::int64_t> ids);
  std::size_t Count() const { return ids_.size(); }
  const std::vector<std::int64_t>& ids() const { return ids_; }
  // The row at `index` (0: the newest), or nullptr past the end or when the journal has lost it.
  const RentalRow* Row(std::size_t index);
  // Pages read from the journal so far.
  std::size_t PagesRead() const { return pagesRead_; }

 private:
  const std::vector<RentalRow>& Page(std::size_t page);

  const JournalStore& store_;
  std::vector<std::int64_t> ids_;
  std::map<std::size_t, std::vector<RentalRow>> pages_;
  std::size_t pagesRead_ = 0;
};

// The rows of `ids` in their order, read a page at a time from `store` (on the caller's thread); nullopt
// when `stop` says so between two pages (the reader is going away).
std::optional<std::vector<RentalRow>> ReadRows(const JournalStore& store,
                                               const std::vector<std::int64_t>& ids,
                                               const std::function<bool()>& stop);

}  // namespace jiema::journal
