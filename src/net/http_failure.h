#pragma once

#include <string>
#include <string_view>

#include "platform/http_transport.h"

// Why a request got no reply, told to the user where it is something the user can act on (the
// server's certificate or its TLS versions); the other failures keep the callers' own texts.
namespace jiema {

using HttpFailure = platform::TransportFailure;

// The user's text (code page 936) for a failure at `host`, e.g. "证书不受信任（example.com）"; empty
// for kNone and kOther.
std::string HttpFailureText(HttpFailure failure, std::string_view host);

// The host of a URL as the failure texts name it (no scheme, credentials, port or path).
std::string HostOfUrl(std::string_view url);

}  // namespace jiema
