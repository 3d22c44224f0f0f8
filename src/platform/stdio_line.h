#pragma once

#include <cstdio>
#include <string>

namespace jiema::platform {

// One line of `stream` as the bytes come, without its LF and a CR before it. False at the end of the
// stream when nothing was read.
inline bool ReadStdioLine(std::FILE* stream, std::string& line) {
  line.clear();
  for (;;) {
    const int c = std::fgetc(stream);
    if (c == EOF) {
      return !line.empty();
    }
    if (c == '\n') {
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return true;
}

}  // namespace jiema::platform
