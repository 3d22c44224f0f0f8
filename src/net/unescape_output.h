#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "net/cp936_cells.h"
#include "net/unescape_readers.h"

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
  Output(std::size_t capacity, const Cp936Cells& cells) : text_(capacity, '\0'), cells_(&cells) {}

  // Characters that every stage leaves as they are; none of them is '{', '$' or '}'.
  void Append(std::string_view plain) {
    std::memcpy(Room(plain.size()), plain.data(), plain.size());
    Advance(plain.size());
  }

  // Room for `bytes` more bytes; what is written there counts once Advance takes it.
  char* Room(std::size_t bytes) {
    Reserve(bytes);
    return &text_[used_];
  }
  void Advance(std::size_t bytes) { used_ += bytes; }

  // False for a unit the one pass leaves to the whole-text conversion.
  bool Put(int unit) {
    Reserve(2);
    if (unit < 0x80) {
      PutSingle(static_cast<char>(unit));
      return true;
    }
    const std::uint16_t code = cells_->unitCode[static_cast<std::size_t>(unit)];
    if (code == 0)
      return false;
    if (code < 0x80) {
      PutSingle(static_cast<char>(code));
    } else if (code < 0x100) {
      text_[used_++] = static_cast<char>(code);
    } else if (code == kApostropheCode) {
      text_[used_++] = '\'';
    } else {
      text_[used_++] = static_cast<char>(code >> 8);
      text_[used_++] = static_cast<char>(code & 0xFF);
    }
    return true;
  }

  bool Empty() const { return used_ == 0; }

  std::string Take() {
    text_.resize(used_);
    return std::move(text_);
  }

 private:
  static constexpr std::size_t kNone = std::string::npos;

  void Reserve(std::size_t more) {
    if (text_.size() - used_ < more)
      text_.resize(std::max(2 * text_.size(), used_ + more));
  }

  void PutSingle(char c) {
    if (c == '}' && braceDollarEnd_ == used_) {
      text_[used_ - 2] = '\r';
      text_[used_ - 1] = '\n';
      braceDollarEnd_ = kNone;
      return;
    }
    if (c == '$' && braceEnd_ == used_)
      braceDollarEnd_ = used_ + 1;
    if (c == '{')
      braceEnd_ = used_ + 1;
    text_[used_++] = c;
  }

  std::string text_;
  std::size_t used_ = 0;
  const Cp936Cells* cells_;
  std::size_t braceEnd_ = kNone;       // the size just after a '{' character
  std::size_t braceDollarEnd_ = kNone;  // the size just after '{' and '$' as two characters
};

}  // namespace jiema::detail
