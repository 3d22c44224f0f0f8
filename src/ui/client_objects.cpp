#include "ui/client_objects.h"

namespace jiema::ui {

ClientObjects::ClientObjects(AppContext& app, RentalUi& ui, const HttpRoutines& http)
    : catalogues_(models_.one.project, models_.two.project, models_.two.country),
      numbers_(app.numbers()),
      catalogueRequests_(
          app.settings().ApiBaseUrl, [&app] { return app.session().token(); }, http),
      rowLock_(std::make_shared<LockObject>()),
      pool_(std::make_shared<ThreadPool>()),
      monitor_(std::make_shared<ThreadObject>()),
      skin_(std::make_shared<MemoryLibrary>()),
      context_{models_, catalogues_, run_,     numbers_, catalogueRequests_, ui, *rowLock_,
               *pool_,  *monitor_,   threads_, {}} {
  app.Adopt(rowLock_);
  app.Adopt(pool_);
  app.Adopt(monitor_);
  app.Adopt(skin_);
}

}  // namespace jiema::ui
