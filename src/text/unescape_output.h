#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/cp936_cells.h"
#include "text/unescape_readers.h"

// The last stage of the one-pass UnescapeUnicode (unescape_one_pass.cpp).
namespace jiema::detail {

// The result in code page 936, with the placeholders restored as it is written: a unit that converts
// to A1 AF is written as "'", and "{$}" written as three single-byte characters becomes CR LF. The
// stepwise path replaces both character by character in the converted text; the bytes of every unit
// start a character there (Cp936Cells leaves out codes for which that would not hold), so matching
// unit by unit finds the same places. "{$}" cannot overlap itself, so no match hides another.
//
// The text is written into a buffer sized up front (the result is never longer than the input, but
// the buffer grows should that ever be wrong) and cut to length at the end.
class Output {
 public:
  Output(std::size_t capacity, const Cp936Cells& cells)
      : text_(capacity, '\0'), data_(text_.data()), cells_(&cells) {}

  // Characters that every stage leaves as they are; none of them is '{', '$' or '}'.
  void Append(std::string_view plain) {
    std::memcpy(Room(plain.size()), plain.data(), plain.size());
    Advance(plain.size());
  }

  // Room for `bytes` more bytes; what is written there counts once Advance takes it.
  char* Room(std::size_t bytes) {
    if (text_.size() - used_ < bytes)
      Grow(bytes);
    return data_ + used_;
  }
  void Advance(std::size_t bytes) { used_ += bytes; }

  // False for a unit the one pass leaves to the whole-text conversion. The common cases are here,
  // the rest in PutOther.
  bool Put(int unit) {
    if (text_.size() - used_ < 2)
      Grow(2);
    if (unit >= 0x80) {
      const std::uint16_t code = cells_->unitCode[static_cast<std::size_t>(unit)];
      if (code < 0x100 || code == kApostropheCode)
        return PutOther(unit);
      data_[used_] = static_cast<char>(code >> 8);
      data_[used_ + 1] = static_cast<char>(code & 0xFF);
      used_ += 2;
      return true;
    }
    if (unit == '$' || (unit == '}' && braceDollarEnd_ == used_))
      return PutOther(unit);
    if (unit == '{')
      braceEnd_ = used_ + 1;
    data_[used_++] = static_cast<char>(unit);
    return true;
  }

  bool Empty() const { return used_ == 0; }

  std::string Take() {
    text_.resize(used_);
    return std::move(text_);
  }

 private:
  static constexpr std::size_t kNone = std::string::npos;

  bool PutOther(int unit);
  void PutSingle(char c);
  void Grow(std::size_t bytes);

  std::string text_;
  char* data_;
  std::size_t used_ = 0;
  const Cp936Cells* cells_;
  std::size_t braceEnd_ = kNone;        // the size just after a '{' character
  std::size_t braceDollarEnd_ = kNone;  // the size just after '{' and '$' as two characters
};

}  // namespace jiema::detail
