#include "service/http_routines.h"

#include "net/reply_text.h"

namespace jiema {

std::string ReplyText(std::string_view reply_bytes) {
  const auto nul = reply_bytes.find('\0');
  return UnescapeUnicode(reply_bytes.substr(0, nul));
}

std::string BearerHeader(std::string_view token) {
  return "Authorization:Bearer " + std::string(token);
}

}  // namespace jiema
