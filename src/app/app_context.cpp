/*
 * Builds the process-wide objects on top of one settings copy and one session, and takes them down
 * in a fixed order. The account service refers to both members, and the number client asks for the
 * token through a callback on this object.
 */
#include "app/app_context.h"

#include <utility>

namespace jiema {

AppContext::AppContext(Settings settings, HttpRoutines http, std::filesystem::path configFolder)
    : settings_(std::move(settings)),
      credentials_(std::move(configFolder)),
      account_(settings_, session_, http),
      numbers_(std::make_unique<NumberApiClient>(
          settings_.ApiBaseUrl, [this] { return session_.token(); }, http)) {}

AppContext::~AppContext() {
  // Reset by hand because members die in reverse order of declaration, which would release the
  // adopted objects before the number client.
  numbers_.reset();
  for (auto& object : adopted_) {
    object.reset();
  }
  session_.Clear();
}

void AppContext::Adopt(std::shared_ptr<void> object) {
  adopted_.push_back(std::move(object));
}

}  // namespace jiema
