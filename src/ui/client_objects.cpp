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

void ClientObjects::StartJournal(const std::string& account, std::function<void()> afterRecovery) {
  RentalContext& context = rental_.context();
  // Told once, from whichever thread finds it: the client works on without the journal.
  journal_.writer().OnProblem([&context](const std::string& why) {
    context.ui.ShowMessage(
        Local("号码记录不可用：" + why + "\n找回未释放的号码和历史记录已停用，取号和释放照常进行。"));
  });
  journal_.BeginRun(account);
  context.threads.Start([this, &context, account, afterRecovery = std::move(afterRecovery)] {
    const std::vector<journal::RecoveredNumber> numbers = journal_.Recover(account, numbers_);
    if (!numbers.empty()) {
      context.ui.ShowMessage(Local(journal::RecoveryMessage(numbers)));
      if (afterRecovery) {
        afterRecovery();  // the refunds changed the balance
      }
    }
  });
}

}  // namespace jiema::ui
