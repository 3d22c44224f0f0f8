#include "output.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "text/cp936.h"

namespace jiema::cli {
namespace {

std::mutex& StreamLock() {
  static std::mutex lock;
  return lock;
}

void Write(std::FILE* stream, std::string_view text) {
  std::lock_guard lock(StreamLock());
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// What Decode gives for a byte that does not start a well-formed UTF-8 sequence.
constexpr char32_t kNotUtf8 = 0x110000;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Decodes the UTF-8 sequence at `at`; returns its length and the code point. A byte that does not
// begin a well-formed sequence (stray, truncated, overlong, a surrogate) is one unit of kNotUtf8, so
// no byte of a broken sequence can hide a control character behind a lead byte.
std::size_t Decode(std::string_view text, std::size_t at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  code = kNotUtf8;
  if (length == 0 || at + length > text.size()) {
    return 1;
  }
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      return 1;
    }
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 1;
  }
  code = value;
  return length;
}

// The characters a terminal acts on instead of showing: C0 controls, DEL and C1 controls.
bool IsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Bidirectional embeddings, overrides and isolates (and the marks): they reorder what follows on a
// terminal, so a text can show other digits or another order than it holds.
bool IsBidiControl(char32_t code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x200E ||
         code == 0x200F || code == 0x061C;
}

bool IsBlank(char32_t code) {
  return code == '\t' || code == '\n' || code == '\r';
}

// Cells of a character of TerminalText's output.
int CellsOf(char32_t code) {
  const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0x303E) ||
                    (code >= 0x3041 && code <= 0x33FF) || (code >= 0x3400 && code <= 0x4DBF) ||
                    (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xA000 && code <= 0xA4CF) ||
                    (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                    (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                    (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1FAFF) ||
                    (code >= 0x20000 && code <= 0x3FFFD);
  return wide ? 2 : 1;
}

}  // namespace

std::string FromLocal(std::string_view local) {
  return Cp936ToUtf8(local);
}

void WriteOut(std::string_view utf8) {
  Write(stdout, utf8);
}

void WriteErr(std::string_view utf8) {
  Write(stderr, utf8);
}

void PrintLine(std::string_view utf8) {
  WriteOut(std::string(utf8) + "\n");
}

void ErrorLine(std::string_view utf8) {
  WriteErr("jiema-cli: " + std::string(utf8) + "\n");
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    const std::size_t length = Decode(utf8, at, code);
    switch (code) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (IsControl(code) || IsBidiControl(code)) {
          // Escaped rather than replaced: the value stays intact for a program, inert on a terminal.
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) {
            out += kHex[(code >> shift) & 0xF];
          }
        } else if (code == kNotUtf8) {
          out += kReplacement;
        } else {
          out.append(utf8.substr(at, length));
        }
    }
    at += length;
  }
  return out + "\"";
}

namespace {

std::string Filtered(std::string_view utf8, bool keepLines) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    const std::size_t length = Decode(utf8, at, code);
    if (keepLines && code == '\n') {
      out += '\n';
    } else if (keepLines && code == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n') {
      // CR LF ends a line as LF does; a lone CR, which would return over the line, is a blank.
    } else if (IsBlank(code)) {
      out += ' ';
    } else if (IsControl(code) || IsBidiControl(code) || code == kNotUtf8) {
      out += kReplacement;
    } else {
      out.append(utf8.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace

std::string TerminalText(std::string_view utf8) {
  return Filtered(utf8, false);
}

std::string TerminalLines(std::string_view utf8) {
  return Filtered(utf8, true);
}

std::string ForTerminal(std::string_view local) {
  return TerminalText(FromLocal(local));
}

void JsonObject::Key(std::string_view key) {
  if (text_.size() > 1) {
    text_ += ",";
  }
  text_ += JsonString(key) + ":";
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view utf8Value) {
  Key(key);
  text_ += JsonString(utf8Value);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, long long value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
  Key(key);
  text_ += json;
  return *this;
}

int DisplayWidth(std::string_view utf8) {
  const std::string shown = TerminalText(utf8);
  int cells = 0;
  for (std::size_t at = 0; at < shown.size();) {
    char32_t code = 0;
    at += Decode(shown, at, code);
    cells += CellsOf(code);
  }
  return cells;
}

std::string FitCells(std::string_view utf8, int width, bool pad) {
  const std::string shown = TerminalText(utf8);
  std::string out;
  int cells = 0;
  for (std::size_t at = 0; at < shown.size();) {
    char32_t code = 0;
    const std::size_t length = Decode(shown, at, code);
    const int need = CellsOf(code);
    if (cells + need > width) {
      break;
    }
    out.append(shown.substr(at, length));
    cells += need;
    at += length;
  }
  if (pad && cells < width) {
    out.append(static_cast<std::size_t>(width - cells), ' ');
  }
  return out;
}

std::string FormatTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows, int maxWidth) {
  std::vector<int> widths(header.size(), 0);
  auto measure = [&widths](const std::vector<std::string>& line) {
    for (std::size_t i = 0; i < widths.size() && i < line.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(line[i]));
    }
  };
  measure(header);
  for (const auto& row : rows) {
    measure(row);
  }
  constexpr int kGap = 2;
  auto render = [&](const std::vector<std::string>& line) {
    std::string out;
    int used = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const std::string cell = i < line.size() ? line[i] : std::string();
      const bool last = i + 1 == widths.size();
      int width = widths[i];
      if (last && maxWidth > 0) {
        width = std::max(0, std::min(width, maxWidth - used));
      }
      std::string fitted = FitCells(cell, width, !last);
      out += fitted;
      used += last ? DisplayWidth(fitted) : width;
      if (!last) {
        out.append(kGap, ' ');
        used += kGap;
      }
    }
    if (maxWidth > 0) {
      out = FitCells(out, maxWidth, false);  // narrow terminals: never wrap a line
    }
    while (!out.empty() && out.back() == ' ') {
      out.pop_back();
    }
    return out + "\n";
  };
  std::string text = render(header);
  for (const auto& row : rows) {
    text += render(row);
  }
  return text;
}

}  // namespace jiema::cli
