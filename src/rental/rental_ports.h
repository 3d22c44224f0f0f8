#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "service/http_routines.h"
#include "service/number_api_client.h"

namespace jiema {

// Panel two has no channel choice: it rents by country.
inline constexpr int kPanelTwoSelector = kCountrySelector;

// The four number operations of the service (NumberApiClient's GetPhone, GetMessage, CancelPhone and
// BlackPhone).
enum class NumberOp { kGetPhone, kGetMessage, kCancelPhone, kBlackPhone };

// One number request: the operation and the fields it sends. Each operation reads only its own fields
// and leaves the others out (texts empty). The texts are local code page and must outlive the request.
struct NumberRequest {
  NumberOp op = NumberOp::kGetMessage;
  std::string_view projectId{};
  // The number; a rent sends it only with `phoneGiven` 1 (the specified number).
  std::string_view phone{};
  int selector = -1;
  // Rent: the real-card flag and the phone-given flag (1 when set).
  int realCard = 0;
  int phoneGiven = 0;
  // Rent: the project name, or the country code on the country platform (kCountrySelector).
  std::string_view nameOrCountryCode{};
  // Rent: the country id of a panel-one project.
  std::string_view countryId{};
  // Poll: the order id of the rent and the project's name.
  std::string_view orderId{};
  std::string_view projectName{};
  // Rent and poll: the project's price.
  std::string_view price{};

  bool IsReturn() const { return op == NumberOp::kCancelPhone || op == NumberOp::kBlackPhone; }
};

// A reply that came without a status line of its own: an empty text counts as no answer, any other
// text as the service's.
inline StatusReply TextReply(std::string text) {
  const int status = text.empty() ? 0 : 200;
  return {status, std::move(text)};
}

// The number requests as the rental workflows make them. Production wires these to NumberApiClient;
// tests put a fake in their place; decorators pass each request on to another NumberRequests.
class NumberRequests {
 public:
  virtual ~NumberRequests() = default;

  // Sends one request. The reply text (local code page, empty on failure) with the HTTP status of the
  // reply, so that a release or blacklist the service never answered can be retried (a rent's and a
  // poll's status is that of TextReply).
  virtual StatusReply Send(const NumberRequest& request) = 0;
};

// The two catalogue requests; each returns the unescaped reply text (empty on a transport failure).
class CatalogueRequests {
 public:
  virtual ~CatalogueRequests() = default;

  virtual std::string ProjectList(int platformId, std::string_view keyword) = 0;
  virtual std::string CountryList(std::string_view keyword) = 0;
};

// What the workflows ask of the user interface besides the models.
class RentalUi {
 public:
  virtual ~RentalUi() = default;

  // A message box with an OK button and the title "信息：". May be called from any thread; it must not
  // make a worker wait for the window thread.
  virtual void ShowMessage(const std::string& text) = 0;
  // Asks a Yes/No question (window thread only); true for Yes.
  virtual bool Confirm(const std::string& question) = 0;
  // Puts a text on the clipboard (window thread only).
  virtual void SetClipboard(const std::string& text) = 0;
};

}  // namespace jiema
