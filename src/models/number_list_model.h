#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "models/change_feed.h"

namespace jiema {

// Columns of both number lists.
enum NumberColumn : int {
  kColumnRowNumber = 0,  // "序号"
  kColumnCarrier = 1,    // "运营商"
  kColumnPhone = 2,      // "手机号"
  kColumnState = 3,      // "状态"
  kColumnCode = 4,       // "验证码"
  kColumnSms = 5,        // "短信内容"
  kColumnOrderId = 6,    // "order_id"
};
inline constexpr int kNumberColumnCount = 7;

using NumberRowCells = std::array<std::string, kNumberColumnCount>;

// Where a worker's row lives: the identity of the list it was appended to and its position there.
// Every list, on either panel, gets an identity no other list of the process ever had, and emptying a
// list gives it a new one, so a handle from before a release-all never reaches a row of the new list.
struct RowHandle {
  std::uint64_t list = 0;
  int position = -1;

  int RowNumber() const { return position + 1; }
  bool operator==(const RowHandle&) const = default;
};

// The number a row holds for the service, with the project and platform it was rented under: what a
// release of it must name, whatever the panel's choice is by then.
struct RowRental {
  std::string projectId;
  int selector = 0;
};

// The report list of one panel ("超级列表框" / "超级列表框1") as a thread-safe model.
class NumberListModel {
 public:
  struct Row {
    NumberRowCells cells;
    int stateImage = 0;
    // Set while the row's number is rented and not yet given back: the time-out, a row command or a
    // release-all takes it, and only the one that took it sends the release.
    std::optional<RowRental> rental;
  };
  struct Snapshot {
    std::uint64_t list = 0;
    std::vector<Row> rows;
    int current = -1;
    std::vector<int> selected;
    int scrollTarget = -1;
  };

  explicit NumberListModel(ChangeFeed& feed);

  // Appends a row with state image 0, scrolls it into view and fills its cells, in one step; column 0
  // is set to the row number whatever `cells` holds there.
  RowHandle AppendRow(NumberRowCells cells);
  // Writes one cell of the row `row` names; does nothing and returns false once that row's list has
  // been emptied (or the column is out of range).
  bool SetCell(const RowHandle& row, int column, std::string text);
  // Marks the row's number as rented under `rental`; false (nothing changes) once the row's list has
  // been emptied, when the caller still holds the number and has to give it back itself.
  bool SetRental(const RowHandle& row, RowRental rental);
  // Takes the row's rental away: the caller gives the number back. Nothing when the row holds none
  // (never rented, already given back) or its list has been emptied (a release-all took it).
  std::optional<RowRental> TakeRental(const RowHandle& row);
  // True while the row's list has not been emptied since the row was added.
  bool IsCurrentList(const RowHandle& row) const;

  std::uint64_t ListId() const;
  int RowCount() const;
  // The rows holding a number that is rented and not yet given back (what a release-all sends).
  int RentedCount() const;
  // A cell by position; empty for a position or column that does not exist.
  std::string Cell(int position, int column) const;
  // Deletes every row and returns the deleted rows, with the rentals they still held; the list takes a new
  // identity and numbering starts at 1 again.
  std::vector<Row> DeleteAll();

  // Selection, as the window sets it. `current` is the focused row (-1 none); `selected` in any order.
  void SetSelection(int current, std::vector<int> selected);
  int CurrentRow() const;
  // The lowest selected position, -1 when none.
  int FirstSelectedRow() const;

  Snapshot Read() const;

 private:
  ChangeFeed& feed_;
  mutable std::mutex mutex_;
  std::uint64_t list_;
  std::vector<Row> rows_;
  int current_ = -1;
  std::vector<int> selected_;
  int scrollTarget_ = -1;
};

}  // namespace jiema
