#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "service/http_routines.h"

namespace jiema {

// The number requests as the rental workflows make them. Production wires these to NumberApiClient;
// tests put a fake in their place. Results are the reply texts (local code page), empty on failure.
class NumberRequests {
 public:
  virtual ~NumberRequests() = default;

  virtual std::string GetPhone(std::string_view projectId, int selector, int realCard, int phoneGiven,
                               std::string_view phone, std::string_view nameOrCountryCode,
                               std::string_view price, std::string_view countryId) = 0;
  virtual std::string GetMessage(std::string_view projectId, std::string_view phone, int selector,
                                 std::string_view orderId, std::string_view projectName,
                                 std::string_view price) = 0;
  virtual std::string CancelPhone(std::string_view projectId, std::string_view phone, int selector) = 0;
  virtual std::string BlackPhone(std::string_view projectId, std::string_view phone, int selector) = 0;

  // CancelPhone with the HTTP status of its reply, so that a release the service never answered can
  // be retried. This default knows no status: it counts an empty reply as unanswered.
  virtual StatusReply CancelPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                            int selector) {
    std::string text = CancelPhone(projectId, phone, selector);
    return {text.empty() ? 0 : 200, std::move(text)};
  }
  // BlackPhone with the HTTP status of its reply, as above: a blacklist never answered is retried.
  virtual StatusReply BlackPhoneWithStatus(std::string_view projectId, std::string_view phone, int selector) {
    std::string text = BlackPhone(projectId, phone, selector);
    return {text.empty() ? 0 : 200, std::move(text)};
  }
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
