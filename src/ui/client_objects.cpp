/*
 * Wires the number, journal and rental objects together and gives the journal writer to the rental
 * context and its releases. StartJournal later opens a run for an account, then recovers numbers
 * on a thread.
 */
#include "ui/client_objects.h"

#include "journal/history.h"
#include "rental/catalogue_reader.h"
#include "text/cp936.h"

namespace jiema::ui {

// The project and token lambdas read their values when called; the first must not run before
// rental_ is constructed.
ClientObjects::ClientObjects(AppContext& app, RentalUi& ui, const HttpRoutines& http)
    : numbers_(app.numbers()),
      journal_(app.credentials().folder()),
      journaled_(numbers_, journal_.writer(),
                 [this] { return ProjectNameOfItem(rental_.models().two.project.SelectedText()); }),
      catalogueRequests_(
          app.settings().ApiBaseUrl, [&app] { return app.session().token(); }, http),
      rental_(pumpingNumbers_, catalogueRequests_, ui),
      skin_(std::make_shared<MemoryLibrary>()) {
  for (const std::shared_ptr<void>& object : rental_.SharedObjects()) {
    app.Adopt(object);
  }
  app.Adopt(skin_);
  rental_.context().journal = &journal_.writer();
  rental_.releases().SetListener(&journal_.writer());
}

void ClientObjects::StartJournal(const std::string& account) {
  journal_.BeginRun(account);
  RentalContext& context = rental_.context();
  // account is copied because the thread may outlast the caller's string; this and context are
  // not, so both must outlive it.
  context.threads.Start([this, &context, account] {
    const std::vector<journal::RecoveredNumber> numbers = journal_.Recover(account, numbers_);
    if (!numbers.empty()) {
      context.ui.ShowMessage(Local(journal::RecoveryMessage(numbers)));
    }
  });
}

}  // namespace jiema::ui
