#pragma once

#include <string>
#include <string_view>

// The readers of the number endpoints' results: each turns the text one operation returns
// (NumberApiClient) into the values its callers use. All texts are local code page.
namespace jiema {

// A rent's result (GetPhone): the success form "phone|order id|city|成功" ("phone|order id|成功" on the
// country platform), or the service's reply unchanged.
struct RentResult {
  bool answered = false;   // any text came back (a failed request gives none)
  bool succeeded = false;  // the result holds "成功": phone, order id and city are its pieces
  // The success form whole with a phone: the service rented that number to the account, whether it
  // can be polled or not.
  bool namesNumber = false;
  // The text is a whole JSON object with its "code" or "message": the service's own answer. Bytes cut
  // short or garbled on the way are none, and may have followed a rental.
  bool serviceObject = false;
  std::string phone;
  std::string orderId;
  std::string city;     // empty on the country platform
  std::string message;  // the service's message (a refused rent); empty when it sent none
};

// `selector` is the selector the rent was sent with: it decides the success form's pieces.
RentResult ReadRentResult(std::string_view result, int selector);

// A poll's reply (GetMessage).
struct PollReply {
  bool delivered = false;  // the reply holds "获取成功"
  std::string code;
  std::string sms;  // the SMS text as shown
  // The reply's SMS field is not empty: the SMS came and the number stays with the user. A delivered
  // reply without one leaves the number to time out.
  bool smsFound = false;
};

// `selector` is the selector of the poll: the country platform sends the code in "message" and the SMS
// as the one member of its "data" object; the others send "code" and "message" members.
PollReply ReadPollReply(std::string_view reply, int selector);

// A release's or blacklist's reply (CancelPhone, BlackPhone).
struct ReturnReply {
  bool succeeded = false;  // the reply holds "成功"
  std::string message;     // the service's message; empty when it sent none
};

ReturnReply ReadReturnReply(std::string_view reply);

// The service's message in a reply: the text between the first "message\":\"" and the next quote;
// empty when there is none.
std::string ServiceMessage(std::string_view reply);

// The string value that begins right after `left` in a reply whose escapes are decoded already, so a
// quote inside the value is no longer escaped: the closing quote is the first one followed by the end
// of its object or array ("}", "]", the end of the text) or by the next member ("," then a quoted name
// and ":"). Empty when `left` is missing or no quote closes the value.
std::string QuotedValueAfter(std::string_view text, std::string_view left);

// The SMS of a reply whose SMS field is the one member of an object, read as `name":"value"` (the
// reply's escapes are decoded already): the value. Any other text comes back as it is.
std::string MemberValueOrText(std::string_view field);

}  // namespace jiema
