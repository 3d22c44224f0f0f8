#include "ui/client_objects.h"

namespace jiema::ui {

ClientObjects::ClientObjects(AppContext& app, RentalUi& ui, const HttpRoutines& http)
    : numbers_(app.numbers()),
      catalogueRequests_(
          app.settings().ApiBaseUrl, [&app] { return app.session().token(); }, http),
      rental_(pumpingNumbers_, catalogueRequests_, ui),
      skin_(std::make_shared<MemoryLibrary>()) {
  for (const std::shared_ptr<void>& object : rental_.SharedObjects()) {
    app.Adopt(object);
  }
  app.Adopt(skin_);
}

}  // namespace jiema::ui
