#include "platform/posix/curl_common.h"

#include <mutex>

namespace jiema::platform::curl {

// An idle connection is used again only within this time. Servers commonly close idle connections
// after 5 s or more; a connection idle for longer might be closed by the server just as a request
// goes out on it, and such a request is not sent again (see curl_transfer.cpp). A number's polls
// come every 3 s, so their connections stay in use.
constexpr long kMaxIdleSecondsForReuse = 4;

void EnsureGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplyCommonOptions(CURL* handle, bool secure) {
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // Whatever the system's defaults, nothing older than TLS 1.2 carries a password or a token.
  curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  // Proxies come only from the caller: environment variables such as http_proxy or no_proxy must
  // not reroute a request.
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
  curl_easy_setopt(handle, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
  curl_easy_setopt(handle, CURLOPT_MAXAGE_CONN, kMaxIdleSecondsForReuse);
}

HeaderList::~HeaderList() {
  curl_slist_free_all(list_);
}

void HeaderList::Append(const std::string& line) {
  if (curl_slist* grown = curl_slist_append(list_, line.c_str())) {
    list_ = grown;
  }
}

bool HeaderList::HasName(std::string_view name) const {
  for (const curl_slist* item = list_; item != nullptr; item = item->next) {
    const std::string_view line(item->data);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon != name.size()) {
      continue;
    }
    if (curl_strnequal(item->data, std::string(name).c_str(), name.size())) {
      return true;
    }
  }
  return false;
}

void ApplyMethod(CURL* handle, const std::string& verb, const std::string* body) {
  if (verb == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    return;
  }
  if (verb == "GET" && (body == nullptr || body->empty())) {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    return;
  }
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  static const std::string kNone;
  const std::string& bytes = body != nullptr ? *body : kNone;
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, bytes.data());
  if (verb != "POST") {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }
}

}  // namespace jiema::platform::curl
