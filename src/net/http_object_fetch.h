#pragma once

#include <string>
#include <string_view>

#include "platform/http_transport.h"

#include "net/http_fetch.h"
#include "net/http_object.h"

// HttpObjectFetch: one synchronous request through a reusable HTTP object (WinHTTP on Windows,
// a libcurl handle elsewhere), with default headers, header-name normalisation, cookie handling,
// proxy and credentials. Texts are code page 936; a text body goes out as UTF-8, a byte body as is.
namespace jiema {

// The nineteen arguments in their documented order. Null pointers mean "not given".
struct HttpObjectFetchArgs {
  std::string_view url = {};
  int method = kHttpGet;
  std::string_view body = {};
  std::string* cookies = nullptr;          // in/out
  std::string* returnedCookies = nullptr;  // out
  std::string_view headers = {};           // lines "Name:value" separated by CR LF
  std::string* returnedHeaders = nullptr;  // out: header lines without the status line
  int* status = nullptr;                   // out: HTTP status, 0 when no reply arrived
  bool noRedirect = false;
  std::string_view byteBody = {};  // sent instead of `body` when not empty
  std::string_view proxy = {};     // "host:port"; empty: no proxy
  int timeoutSeconds = 0;          // -1: keep the object's time-outs; 0 or less: 15 s; else seconds
  std::string_view proxyUser = {};
  std::string_view proxyPassword = {};
  int credentialTarget = 1;            // 1: credentials for the proxy; 0: for the server
  HttpObject* sharedObject = nullptr;  // reused object (one thread at a time); null: a new one
  bool mergeCookies = true;
  bool completeHeaders = true;
  bool normaliseHeaderNames = true;
  bool mayResend = false;  // see platform/http_transport.h: reads and releases only
  // The reply is waited for as long as the whole exchange may take (the deadline below), not only the
  // receive time-out: for a request the service may act on however slowly it answers (a rent).
  bool waitForReplyToDeadline = false;
  // out: why no reply arrived (net/http_failure.h); kNone when one did
  platform::TransportFailure* failure = nullptr;
};

// Returns the response body; empty when the object cannot be made, the request fails or the
// response has no body.
std::string HttpObjectFetch(const HttpObjectFetchArgs& args);

// Positional form, arguments in the documented order.
std::string HttpObjectFetch(std::string_view url, int method = kHttpGet, std::string_view body = {},
                            std::string* cookies = nullptr, std::string* returnedCookies = nullptr,
                            std::string_view headers = {}, std::string* returnedHeaders = nullptr,
                            int* status = nullptr, bool noRedirect = false, std::string_view byteBody = {},
                            std::string_view proxy = {}, int timeoutSeconds = 0,
                            std::string_view proxyUser = {}, std::string_view proxyPassword = {},
                            int credentialTarget = 1, HttpObject* sharedObject = nullptr,
                            bool mergeCookies = true, bool completeHeaders = true,
                            bool normaliseHeaderNames = true);

}  // namespace jiema
