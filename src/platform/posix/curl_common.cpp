#include "platform/posix/curl_common.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/http_transport.h"

namespace jiema::platform::curl {
namespace {

std::mutex gTrustMutex;
std::string gTrustBundle;  // system bundle followed by the additional certificates; empty: unset

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Sink*>(user)->body.append(data, size * count);
  return size * count;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    sink->headers.clear();
  }
  sink->headers.append(line);
  return size * count;
}

}  // namespace

void EnsureGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplyCommonOptions(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Proxies come only from the caller: environment variables such as http_proxy or no_proxy must
  // not reroute a request.
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
  curl_easy_setopt(handle, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
  std::lock_guard lock(gTrustMutex);
  if (!gTrustBundle.empty()) {
    curl_blob blob{gTrustBundle.data(), gTrustBundle.size(), CURL_BLOB_COPY};
    curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
  }
}

HeaderList::~HeaderList() { curl_slist_free_all(list_); }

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

void ConnectSink(CURL* handle, Sink& sink) {
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &sink);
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

namespace jiema::platform {

bool SetAdditionalTrustedCaFile(const std::string& pemPath) {
  std::string bundle;
  if (!pemPath.empty()) {
    const std::string extra = curl::ReadFile(pemPath);
    if (extra.empty()) {
      return false;
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info != nullptr && info->cainfo != nullptr) {
      bundle = curl::ReadFile(info->cainfo);
    }
    bundle += "\n" + extra;
  }
  std::lock_guard lock(curl::gTrustMutex);
  curl::gTrustBundle = std::move(bundle);
  return true;
}

}  // namespace jiema::platform
