// Reading a request's parts as the simulated service always has.
#pragma once

#include <string>
#include <string_view>

namespace jiema::sim {

// Methods HTTP/1.1 knows; the service answers GET, HEAD (as a GET without body), POST, PUT and DELETE,
// the others get an empty 404, anything else is a bad request.
bool KnownMethod(std::string_view method);
bool AnsweredMethod(std::string_view method);
// %XX and %uXXXX (as UTF-8) decoded; a "%" that starts neither stays, and so does "+".
std::string DecodePath(std::string_view path);
bool LessIgnoringCase(const std::string& a, const std::string& b);
// Without the spaces and tabs around it.
std::string Trimmed(std::string_view text);

}  // namespace jiema::sim
