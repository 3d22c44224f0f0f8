#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

// Pieces shared by the libcurl transports.
namespace jiema::platform::curl {

// curl_global_init, once per process.
void EnsureGlobalInit();

// Options of every request: TLS peer and host name always verified (against the process-wide
// certificate store, see curl_session.h); HTTP/1.1 only (the request line must read "HTTP/1.1"); no
// proxy from the environment; redirects of an https request only to https.
void ApplyCommonOptions(CURL* handle, bool secure);

// Header list that keeps libcurl from adding lines of its own that the caller did not ask for:
// a blank "Name:" entry removes libcurl's default of that name.
class HeaderList {
 public:
  HeaderList() = default;
  ~HeaderList();
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  void Append(const std::string& line);
  bool HasName(std::string_view name) const;  // letters compared without case
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// The method and body: GET without body, HEAD without body, POST as a POST, any other verb (or a GET
// that carries a body) as a custom request with the body. A body always travels with its length.
void ApplyMethod(CURL* handle, const std::string& verb, const std::string* body);

}  // namespace jiema::platform::curl
