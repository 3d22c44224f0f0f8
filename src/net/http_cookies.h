#pragma once

#include <string>
#include <string_view>

// Cookie texts of the two request routines: "name=value" items joined by "; ", code page 936.
namespace jiema::http_cookies {

// The first name=value pair of every "Set-Cookie" line of a response header block (lines separated
// by CR LF), joined by "; "; attributes are dropped. Empty when the block sets no cookie.
std::string CollectSetCookies(std::string_view headerBlock);

// The received cookies in response order, then the sent cookies whose names the response did not
// set; items ending in "=deleted" and exact repeats are removed.
std::string MergeCookies(std::string_view sent, std::string_view received);

// Appends HttpFetch's cookie line to the header text: the caller's text as it stands when it
// already holds "Cookie:", else "Cookie: " + text. Nothing for an empty text.
void AppendFetchCookieLine(std::string& headers, std::string_view cookies);

// Removes every "Cookie:" (letters compared without case) from the text.
void RemoveCookieMarkers(std::string& cookies);

}  // namespace jiema::http_cookies
