#include "net/http_object.h"

#include "net/http_cookies.h"
#include "net/http_rules.h"

namespace jiema {

HttpObject::HttpObject() : transport_(platform::CreateHttpObjectTransport()) {}

HttpObject::~HttpObject() = default;

platform::ObjectReply HttpObject::Perform(platform::ObjectRequest request, bool callerGaveCookies) {
  if (!transport_) {
    return {};
  }
  // Cookies that earlier replies set go back to the same host, unless the caller manages the
  // cookies of this request or set a Cookie line of its own.
  const std::string host = http_rules::SplitUrl(request.url).host;
  std::string& jar = cookiesByHost_[host];
  bool hasCookieLine = false;
  for (const auto& [name, value] : request.headers) {
    hasCookieLine = hasCookieLine || http_rules::LowerAscii(name) == "cookie";
  }
  if (!callerGaveCookies && !hasCookieLine && !jar.empty()) {
    request.headers.emplace_back("Cookie", jar);
  }
  platform::ObjectReply reply = transport_->Perform(request);
  if (reply.rawHeaders.size() > platform::kMaxHeaderBlockBytes) {
    return {};
  }
  const std::string received = http_cookies::CollectSetCookies(reply.rawHeaders);
  if (!received.empty()) {
    jar = http_cookies::MergeCookies(jar, received);
  }
  return reply;
}

}  // namespace jiema
