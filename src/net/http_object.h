#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/http_transport.h"

namespace jiema {

// The reusable HTTP object of HttpObjectFetch. It owns one platform client (a curl handle or a
// WinHTTP session) whose connections stay open between requests, its current time-outs and the
// cookies that replies set, kept per host. Pass it as `sharedObject` to make several requests with
// one state. Use from one thread at a time.
class HttpObject {
 public:
  HttpObject();
  ~HttpObject();
  HttpObject(const HttpObject&) = delete;
  HttpObject& operator=(const HttpObject&) = delete;

  // False when the platform client could not be created; such an object makes no request.
  bool Valid() const { return transport_ != nullptr; }

  // Performs one prepared request with the object's time-outs and remembered cookies.
  platform::ObjectReply Perform(platform::ObjectRequest request, bool callerGaveCookies);

  // Time-outs applied to the following requests (milliseconds; 0 resolve means no limit).
  platform::ObjectTimeouts timeouts;

 private:
  std::unique_ptr<platform::HttpObjectTransport> transport_;
  std::map<std::string, std::string> cookiesByHost_;
};

}  // namespace jiema
