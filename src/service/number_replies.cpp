#include "service/number_replies.h"

#include <optional>

#include "service/number_api_client.h"
#include "text/cp936.h"
#include "text/reply_text.h"
#include "text/text_search.h"

namespace jiema {
namespace {

const std::string& DoneWord() {
  static const std::string word = Utf8ToCp936("成功");
  return word;
}

const std::string& FetchedWord() {
  static const std::string word = Utf8ToCp936("获取成功");
  return word;
}

bool Contains(std::string_view text, std::string_view word) {
  return FindText(text, word) > 0;
}

// Piece `index` (1-based) of a text split at "|"; empty when there are fewer pieces. "|" is searched as
// a character: in local code-page text its byte may also end a Chinese character.
std::string Piece(std::string_view result, int index) {
  int begin = 1;
  for (int piece = 1;; ++piece) {
    const int end = FindText(result, "|", begin);
    if (piece == index) {
      const std::size_t from = static_cast<std::size_t>(begin - 1);
      return std::string(end > 0 ? result.substr(from, static_cast<std::size_t>(end - begin))
                                 : result.substr(from));
    }
    if (end < 0) {
      return {};
    }
    begin = end + 1;
  }
}

bool IsServiceObject(std::string_view reply) {
  const auto first = reply.find_first_not_of(" \t\r\n");
  const auto last = reply.find_last_not_of(" \t\r\n");
  return first != std::string_view::npos && reply[first] == '{' && reply[last] == '}' &&
         (reply.find("\"code\":") != std::string_view::npos ||
          reply.find("\"message\":") != std::string_view::npos);
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// True when the quote at `quote` closes a value: what follows it ends the object or array or begins
// the next member.
bool ClosesValue(std::string_view text, std::size_t quote) {
  const std::string_view rest = text.substr(quote + 1);
  if (rest.empty() || rest[0] == '}' || rest[0] == ']') {
    return true;
  }
  if (rest.size() < 2 || rest[0] != ',' || rest[1] != '"') {
    return false;
  }
  std::size_t at = 2;
  while (at < rest.size() && IsNameCharacter(rest[at])) {
    ++at;
  }
  return at > 2 && rest.substr(at, 2) == "\":";
}

// The SMS of a reply whose field after `left` is an object of one member: its value; nullopt for a
// reply of another form.
std::optional<std::string> OnlyMemberValueAfter(std::string_view text, std::string_view left) {
  const int found = FindText(text, left);
  if (found <= 0) {
    return std::nullopt;
  }
  std::size_t at = static_cast<std::size_t>(found - 1) + left.size();
  const std::size_t nameBegin = at;
  while (at < text.size() && IsNameCharacter(text[at])) {
    ++at;
  }
  if (at == nameBegin || text.substr(at, 3) != "\":\"") {
    return std::nullopt;
  }
  const std::string_view member = text.substr(found - 1, at + 3 - static_cast<std::size_t>(found - 1));
  std::string value = QuotedValueAfter(text, member);
  // The value's closing quote must end the object: a further member is not this form.
  const int close = FindText(text, member) + static_cast<int>(member.size() + value.size());
  if (static_cast<std::size_t>(close) >= text.size() || text[static_cast<std::size_t>(close)] != '}') {
    return std::nullopt;
  }
  return value;
}

}  // namespace

RentResult ReadRentResult(std::string_view result, int selector) {
  RentResult read;
  read.answered = !result.empty();
  read.serviceObject = IsServiceObject(result);
  read.succeeded = Contains(result, DoneWord());
  if (!read.succeeded) {
    read.message = ServiceMessage(result);
    return read;
  }
  const bool byCountry = selector == kCountrySelector;
  const int pieces = byCountry ? 3 : 4;
  read.phone = Piece(result, 1);
  read.orderId = Piece(result, 2);
  if (!byCountry) {
    read.city = Piece(result, 3);
  }
  read.namesNumber =
      !read.phone.empty() && Piece(result, pieces) == DoneWord() && Piece(result, pieces + 1).empty();
  return read;
}

PollReply ReadPollReply(std::string_view reply, int selector) {
  PollReply read;
  read.delivered = Contains(reply, FetchedWord());
  if (!read.delivered) {
    return read;
  }
  if (selector != kCountrySelector) {
    read.code = TextBetween(reply, "code\":\"", "\"");
    // The text may hold quotes of its own: it ends at the quote that closes the value.
    read.sms = QuotedValueAfter(reply, "\",\"message\":\"");
    read.smsFound = !read.sms.empty();
    return read;
  }
  constexpr std::string_view kSmsObject = "data\":{\"";
  read.code = TextBetween(reply, "message\":\"", "\"");
  const std::string field = TextBetween(reply, kSmsObject, "}");
  read.smsFound = !field.empty();
  // The SMS object holds one member: the row shows its value, a "}" in the text included.
  const std::optional<std::string> member = OnlyMemberValueAfter(reply, kSmsObject);
  read.sms = member ? *member : MemberValueOrText(field);
  return read;
}

ReturnReply ReadReturnReply(std::string_view reply) {
  return {Contains(reply, DoneWord()), ServiceMessage(reply)};
}

std::string ServiceMessage(std::string_view reply) {
  return TextBetween(reply, "message\":\"", "\"");
}

std::string QuotedValueAfter(std::string_view text, std::string_view left) {
  const int found = FindText(text, left);
  if (found <= 0) {
    return {};
  }
  const std::size_t begin = static_cast<std::size_t>(found - 1) + left.size();
  // Quotes are searched as characters: the byte may also end a two-byte character.
  for (int quote = FindText(text, "\"", static_cast<int>(begin) + 1); quote > 0;
       quote = FindText(text, "\"", quote + 1)) {
    const auto at = static_cast<std::size_t>(quote - 1);
    if (ClosesValue(text, at)) {
      return std::string(text.substr(begin, at - begin));
    }
  }
  return {};
}

std::string MemberValueOrText(std::string_view field) {
  // The markers are ASCII below 0x40, which never occur inside a two-byte character: plain byte
  // searches find them only where they stand.
  const std::size_t separator = field.find("\":\"");
  if (separator == std::string_view::npos || separator == 0 || field.size() < separator + 4 ||
      field.back() != '"') {
    return std::string(field);
  }
  for (const char c : field.substr(0, separator)) {
    if (!IsNameCharacter(c)) {
      return std::string(field);
    }
  }
  const std::string_view value = field.substr(separator + 3, field.size() - separator - 4);
  // A further member after this one: not one member, shown as read.
  const std::size_t next = value.find("\",\"");
  if (next != std::string_view::npos && value.find("\":", next) != std::string_view::npos) {
    return std::string(field);
  }
  return std::string(value);
}

}  // namespace jiema
