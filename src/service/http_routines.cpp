#include "service/http_routines.h"

#include <charconv>
#include <utility>

#include "text/reply_text.h"

namespace jiema {

std::string ReplyText(std::string_view replyBytes) {
  // Without a NUL, find gives npos and substr then keeps the whole reply.
  const auto nul = replyBytes.find('\0');
  return UnescapeUnicode(replyBytes.substr(0, nul));
}

std::string BearerHeader(std::string_view token) {
  return "Authorization:Bearer " + std::string(token);
}

std::string PostByObject(const HttpRoutines& http, const std::string& url, const std::string& body,
                         std::string_view token, bool mayResend, bool waitToDeadline) {
  const std::string headers = BearerHeader(token);
  HttpObjectFetchArgs args;
  args.url = url;
  args.method = kHttpPost;
  args.body = body;
  args.headers = headers;
  args.mayResend = mayResend;
  args.waitForReplyToDeadline = waitToDeadline;
  return ReplyText(http.objectFetch(args));
}

std::string FetchReplyText(const HttpRoutines& http, const std::string& url, int method,
                           const std::string& body, const std::string& headers) {
  HttpFetchArgs args;
  args.url = url;
  args.method = method;
  args.body = body;
  args.headers = headers;
  return ReplyText(http.fetch(args));
}

std::string PostByFetch(const HttpRoutines& http, const std::string& url, const std::string& body,
                        std::string_view token, bool mayResend) {
  HttpFetchArgs args;
  const std::string headers = BearerHeader(token);
  args.url = url;
  args.method = kHttpPost;
  args.body = body;
  args.headers = headers;
  args.mayResend = mayResend;
  return ReplyText(http.fetch(args));
}

int HeaderBlockStatus(std::string_view headerBlock) {
  // After redirects the block holds one status line per reply; the last one is the answer's.
  int status = 0;
  std::size_t line = 0;
  while (line < headerBlock.size()) {
    // A last line without a line feed still counts: its end becomes the block's size, and the step
    // past it ends the loop.
    std::size_t end = headerBlock.find('\n', line);
    if (end == std::string_view::npos) {
      end = headerBlock.size();
    }
    const std::string_view text = headerBlock.substr(line, end - line);
    if (text.starts_with("HTTP/")) {
      const std::size_t space = text.find(' ');
      int code = 0;
      if (space != std::string_view::npos) {
        const char* first = text.data() + space + 1;
        const auto [rest, error] = std::from_chars(first, text.data() + text.size(), code);
        // Only exactly three characters of number count: "HTTP/1.1 200 OK" gives 200, while
        // "HTTP/1.1 20" leaves the status found earlier.
        if (error == std::errc() && rest - first == 3) {
          status = code;
        }
      }
    }
    line = end + 1;
  }
  return status;
}

StatusReply PostByFetchWithStatus(const HttpRoutines& http, const std::string& url, const std::string& body,
                                  std::string_view token, bool mayResend) {
  const std::string headers = BearerHeader(token);
  std::string returnedHeaders;
  HttpFetchArgs args;
  args.url = url;
  args.method = kHttpPost;
  args.body = body;
  args.headers = headers;
  args.returnedHeaders = &returnedHeaders;
  args.mayResend = mayResend;
  std::string text = ReplyText(http.fetch(args));
  return {HeaderBlockStatus(returnedHeaders), std::move(text)};
}

}  // namespace jiema
