/*
 * Writes the rarer units and turns "{$}" into CR LF by comparing remembered sizes with the current
 * one, so a byte written in between breaks the match.
 */
#include "text/unescape_output.h"

namespace jiema::detail {

// Room is there (Put saw to it).
bool Output::PutOther(int unit) {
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
    data_[used_++] = static_cast<char>(code);
  } else if (code == kApostropheCode) {
    data_[used_++] = '\'';
  } else {
    data_[used_++] = static_cast<char>(code >> 8);
    data_[used_++] = static_cast<char>(code & 0xFF);
  }
  return true;
}

void Output::PutSingle(char c) {
  if (c == '}' && braceDollarEnd_ == used_) {
    data_[used_ - 2] = '\r';
    data_[used_ - 1] = '\n';
    // used_ stays put, as two bytes overwrite two; without this reset the second '}' of "{$}}"
    // would match again and be lost.
    braceDollarEnd_ = kNone;
    return;
  }
  if (c == '$' && braceEnd_ == used_)
    braceDollarEnd_ = used_ + 1;
  if (c == '{')
    braceEnd_ = used_ + 1;
  data_[used_++] = c;
}

void Output::Grow(std::size_t bytes) {
  text_.resize(std::max(2 * text_.size(), used_ + bytes));
  // resize may move the buffer, so the cached pointer is taken afresh.
  data_ = text_.data();
}

}  // namespace jiema::detail
