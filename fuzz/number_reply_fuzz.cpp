// NumberApiClient's reading of the rent and poll replies, fed by a request routine that answers with
// the fuzz input, and the readers of the rent result and the poll reply.
#include <string>

#include "fuzz_input.h"
#include "service/http_routines.h"
#include "service/number_api_client.h"
#include "service/number_replies.h"
#include "text/cp936.h"

using namespace jiema;

namespace {

std::string_view gReply;

const NumberApiClient& Client() {
  static const NumberApiClient client(
      "http://127.0.0.1:9", [] { return std::string("token"); },
      HttpRoutines{[](const HttpFetchArgs&) { return std::string(gReply); },
                   [](const HttpObjectFetchArgs&) { return std::string(gReply); }});
  return client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0)
    return 0;
  // The rent reply's success word, and the word that ends the client's own success result.
  static const std::string kRented = Utf8ToCp936("获取成功");
  static const std::string kSuccess = Utf8ToCp936("成功");
  gReply = fuzz::AsText(bytes + 1, size - 1);
  const int selector = bytes[0] % 6;  // 5: no such platform
  const std::string text = ReplyText(gReply);

  const std::string rented = Client().GetPhone("1", selector, 1, 0, {}, "name", "1.00", "0");
  if (selector > 4) {
    fuzz::Check(rented.empty());
  } else if (text.find(kRented) == std::string::npos) {
    fuzz::Check(rented == text);
  } else {
    fuzz::Check(rented.size() >= kSuccess.size() &&
                rented.substr(rented.size() - kSuccess.size()) == kSuccess);
  }
  const RentResult rent = ReadRentResult(rented, selector);
  fuzz::Check(rent.phone.size() + rent.orderId.size() + rent.city.size() <= rented.size());
  fuzz::Check(!rent.namesNumber || (rent.succeeded && !rent.phone.empty()));

  const std::string polled = Client().GetMessage("1", "13800000000", selector, "7", "name", "1.00");
  fuzz::Check(selector > 4 ? polled.empty() : polled == text);
  const PollReply poll = ReadPollReply(polled, selector);
  fuzz::Check(poll.delivered || (poll.code.empty() && poll.sms.empty() && !poll.smsFound));
  (void)Client().CancelPhone("1", "13800000000", selector);
  return 0;
}
