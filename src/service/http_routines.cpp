#include "service/http_routines.h"

#include "text/reply_text.h"

namespace jiema {

std::string ReplyText(std::string_view replyBytes) {
  const auto nul = replyBytes.find('\0');
  return UnescapeUnicode(replyBytes.substr(0, nul));
}

std::string BearerHeader(std::string_view token) {
  return "Authorization:Bearer " + std::string(token);
}

std::string PostByObject(const HttpRoutines& http, const std::string& url, const std::string& body,
                         std::string_view token) {
  const std::string headers = BearerHeader(token);
  HttpObjectFetchArgs args;
  args.url = url;
  args.method = kHttpPost;
  args.body = body;
  args.headers = headers;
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
                        std::string_view token) {
  return FetchReplyText(http, url, kHttpPost, body, BearerHeader(token));
}

}  // namespace jiema
