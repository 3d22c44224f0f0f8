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
  std::function<std::string(const HttpObjectFetchArgs&)> objectFetch;
};

// HttpFetch and HttpObjectFetch themselves.
HttpRoutines SystemHttpRoutines();

// A reply as the callers read it: the bytes up to the first NUL byte, taken as local-code-page text
// and passed through UnescapeUnicode.
std::string ReplyText(std::string_view replyBytes);

// The extra header line that carries the session's bearer token (no space after the colon).
std::string BearerHeader(std::string_view token);

// One request through HttpFetch with every argument but these at its default; the reply text.
std::string FetchReplyText(const HttpRoutines& http, const std::string& url, int method,
                           const std::string& body, const std::string& headers);

// The service's authorised form posts: POST `body` to `url` with the bearer header line and every other
// argument at its default, and return the reply text. The first goes through HttpObjectFetch, the
// second through HttpFetch.
// `mayResend`: the request reads, or is a release, and may go out once more when the connection it
// went out on closes before any reply (see HttpFetchArgs::mayResend).
// `waitToDeadline`: the reply is waited for until the exchange's deadline, not only its receive time-out
// (see HttpObjectFetchArgs::waitForReplyToDeadline).
std::string PostByObject(const HttpRoutines& http, const std::string& url, const std::string& body,
                         std::string_view token, bool mayResend = false, bool waitToDeadline = false);
std::string PostByFetch(const HttpRoutines& http, const std::string& url, const std::string& body,
                        std::string_view token, bool mayResend = false);

// A reply text with the HTTP status of the reply: 0 when no status line came back (no connection, a
// reset, a time-out).
struct StatusReply {
  int status = 0;
  std::string text;

  // True when the request met no answer of the service: nothing came back, or a server error (5xx).
  bool Unanswered() const { return status >= 500 || (status == 0 && text.empty()); }
};

// The status code of the last status line of a raw response header block ("HTTP/1.1 500 ..."); 0
// when it holds none.
int HeaderBlockStatus(std::string_view headerBlock);

// PostByFetch that also reads the status of the reply.
StatusReply PostByFetchWithStatus(const HttpRoutines& http, const std::string& url, const std::string& body,
                                  std::string_view token, bool mayResend = false);

}  // namespace jiema
