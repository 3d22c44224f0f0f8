#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "net/http_fetch.h"
#include "net/http_object_fetch.h"

namespace jiema {

// The two request routines as the account flows and the number endpoints call them. Production code
// binds them to HttpFetch and HttpObjectFetch; tests may put a recorder in between.
struct HttpRoutines {
  std::function<std::string(const HttpFetchArgs&)> fetch;
  std::function<std::string(const HttpObjectFetchArgs&)> object_fetch;
};

// HttpFetch and HttpObjectFetch themselves.
HttpRoutines SystemHttpRoutines();

// A reply as the callers read it: the bytes up to the first NUL byte, taken as local-code-page text
// and passed through UnescapeUnicode.
std::string ReplyText(std::string_view reply_bytes);

// The extra header line that carries the session's bearer token (no space after the colon).
std::string BearerHeader(std::string_view token);

}  // namespace jiema
