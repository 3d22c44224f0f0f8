#pragma once

#include <string>
#include <string_view>

#include "text/cp936.h"

// The user-visible and protocol texts of the rental workflows, as local code-page bytes. The source
// holds them in UTF-8; each is converted once, on first use.
namespace jiema::rental_text {

// Converts a UTF-8 literal once and keeps the result for the life of the process.
template <std::size_t N>
struct Literal {
  constexpr Literal(const char (&text)[N]) {  // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) {
      utf8[i] = text[i];
    }
  }
  char utf8[N];
};

template <Literal L>
const std::string& Local() {
  static const std::string converted = ::jiema::Local(std::string_view(L.utf8, sizeof(L.utf8) - 1));
  return converted;
}

}  // namespace jiema::rental_text

// `JIEMA_TEXT("…")` is the local code-page form of a UTF-8 literal, as a `const std::string&`.
#define JIEMA_TEXT(literal) (::jiema::rental_text::Local<::jiema::rental_text::Literal(literal)>())
