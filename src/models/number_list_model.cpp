#include "models/number_list_model.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace jiema {
namespace {

std::uint64_t NewListIdentity() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

NumberListModel::NumberListModel(ChangeFeed& feed) : feed_(feed), list_(NewListIdentity()) {}

RowHandle NumberListModel::AppendRow(NumberRowCells cells) {
  RowHandle handle;
  {
    std::lock_guard lock(mutex_);
    handle.list = list_;
    handle.position = static_cast<int>(rows_.size());
    cells[kColumnRowNumber] = std::to_string(handle.RowNumber());
    rows_.push_back(Row{std::move(cells), 0, std::nullopt});
    scrollTarget_ = handle.position;
  }
  feed_.Bump();
  return handle;
}

bool NumberListModel::SetCell(const RowHandle& row, int column, std::string text) {
  if (column < 0 || column >= kNumberColumnCount) {
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (row.list != list_ || row.position < 0 || row.position >= static_cast<int>(rows_.size())) {
      return false;
    }
    rows_[static_cast<std::size_t>(row.position)].cells[static_cast<std::size_t>(column)] = std::move(text);
  }
  feed_.Bump();
  return true;
}

bool NumberListModel::SetRental(const RowHandle& row, RowRental rental) {
  std::lock_guard lock(mutex_);
  if (row.list != list_ || row.position < 0 || row.position >= static_cast<int>(rows_.size())) {
    return false;
  }
  rows_[static_cast<std::size_t>(row.position)].rental = std::move(rental);
  return true;
}

std::optional<RowRental> NumberListModel::TakeRental(const RowHandle& row) {
  std::lock_guard lock(mutex_);
  if (row.list != list_ || row.position < 0 || row.position >= static_cast<int>(rows_.size())) {
    return std::nullopt;
  }
  std::optional<RowRental> taken;
  taken.swap(rows_[static_cast<std::size_t>(row.position)].rental);
  return taken;
}

bool NumberListModel::IsCurrentList(const RowHandle& row) const {
  std::lock_guard lock(mutex_);
  return row.list == list_;
}

std::uint64_t NumberListModel::ListId() const {
  std::lock_guard lock(mutex_);
  return list_;
}

int NumberListModel::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

int NumberListModel::RentedCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) {
    return row.rental && !row.cells[kColumnPhone].empty();
  }));
}

std::string NumberListModel::Cell(int position, int column) const {
  std::lock_guard lock(mutex_);
  if (position < 0 || position >= static_cast<int>(rows_.size()) || column < 0 ||
      column >= kNumberColumnCount) {
    return {};
  }
  return rows_[static_cast<std::size_t>(position)].cells[static_cast<std::size_t>(column)];
}

std::vector<NumberListModel::Row> NumberListModel::DeleteAll() {
  std::vector<Row> deleted;
  {
    std::lock_guard lock(mutex_);
    deleted.swap(rows_);
    list_ = NewListIdentity();
    current_ = -1;
    selected_.clear();
    scrollTarget_ = -1;
  }
  feed_.Bump();
  return deleted;
}

void NumberListModel::SetSelection(int current, std::vector<int> selected) {
  {
    std::lock_guard lock(mutex_);
    const int count = static_cast<int>(rows_.size());
    current_ = (current >= 0 && current < count) ? current : -1;
    std::erase_if(selected, [count](int p) { return p < 0 || p >= count; });
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    selected_ = std::move(selected);
  }
  feed_.Bump();
}

int NumberListModel::CurrentRow() const {
  std::lock_guard lock(mutex_);
  return current_;
}

int NumberListModel::FirstSelectedRow() const {
  std::lock_guard lock(mutex_);
  return selected_.empty() ? -1 : selected_.front();
}

NumberListModel::Snapshot NumberListModel::Read() const {
  std::lock_guard lock(mutex_);
  return Snapshot{list_, rows_, current_, selected_, scrollTarget_};
}

}  // namespace jiema
