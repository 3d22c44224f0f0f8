#include "app/core_session.h"

#include "app/app_context.h"
#include "journal/history.h"
#include "rental/catalogue_reader.h"
#include "rental/journaled_requests.h"
#include "rental/service_requests.h"
#include "service/http_routines.h"
#include "skin/memory_library.h"
#include "text/cp936.h"

namespace jiema {

// Tells each release's outcome to the journal, then to the front end's watcher.
class CoreSession::ReleaseFanOut final : public ReleaseListener {
 public:
  ReleaseFanOut(ReleaseListener* watcher, ReleaseListener& journal) : watcher_(watcher), journal_(journal) {}

  void ReleaseEnded(const ReleaseResult& result) override {
    journal_.ReleaseEnded(result);
    if (watcher_ != nullptr) {
      watcher_->ReleaseEnded(result);
    }
  }

 private:
  ReleaseListener* watcher_;
  ReleaseListener& journal_;
};

CoreSession::CoreSession(AppContext& app, RentalUi& ui, const HttpRoutines& http, const CoreOptions& options)
    : apiNumbers_(std::make_unique<ApiNumberRequests>(app.numbers())),
      apiCatalogues_(std::make_unique<ApiCatalogueRequests>(
          app.settings().ApiBaseUrl, [&app] { return app.session().token(); }, http)),
      service_(apiNumbers_.get()) {
  Build(ui, *apiCatalogues_, options, app.credentials().folder());
  for (const std::shared_ptr<void>& object : rental_->SharedObjects()) {
    app.Adopt(object);
  }
  if (skin_) {
    app.Adopt(skin_);
  }
}

CoreSession::CoreSession(NumberRequests& service, CatalogueRequests& catalogues, RentalUi& ui,
                         const std::filesystem::path& journalFolder, const CoreOptions& options)
    : service_(&service) {
  Build(ui, catalogues, options, journalFolder);
}

void CoreSession::Build(RentalUi& ui, CatalogueRequests& catalogues, const CoreOptions& options,
                        const std::filesystem::path& journalFolder) {
  journal_ = options.journal;
  if (journal_ == nullptr) {
    ownJournal_ = std::make_unique<journal::JournalSession>(journalFolder);
    journal_ = ownJournal_.get();
  }
  journal::JournalWriter& writer = journal_->writer();
  // Panel two's rent request names no project: the journal takes the one chosen on the panel.
  journaled_ = std::make_unique<JournaledNumberRequests>(
      *service_, writer, [this] { return ProjectNameOfItem(rental_->models().two.project.SelectedText()); });
  numbers_ = journaled_.get();
  if (options.frontNumbers) {
    frontNumbers_ = options.frontNumbers(*journaled_);
    numbers_ = frontNumbers_.get();
  }
  catalogues_ = &catalogues;
  if (options.frontCatalogues) {
    frontCatalogues_ = options.frontCatalogues(catalogues);
    catalogues_ = frontCatalogues_.get();
  }
  releaseListener_ = std::make_unique<ReleaseFanOut>(options.releaseWatcher, writer);
  rental_ = std::make_unique<RentalObjects>(*numbers_, *catalogues_, ui);
  rental_->context().journal = &writer;
  rental_->releases().SetListener(releaseListener_.get());
  if (options.skinLibrary) {
    skin_ = std::make_shared<MemoryLibrary>();
  }
}

CoreSession::~CoreSession() {
  // The tasks end before the requests and the journal they use go.
  rental_.reset();
}

std::vector<journal::RecoveredNumber> CoreSession::Recover(const std::string& account) {
  return journal_->Recover(account, *service_);
}

void CoreSession::BeginRun(const std::string& account) {
  journal_->BeginRun(account);
}

void CoreSession::StartRun(const std::string& account, std::function<void()> afterRecovery) {
  RentalContext& context = rental_->context();
  // Told once, from whichever thread finds it: the client works on without the journal.
  journal_->writer().OnProblem([&context](const std::string& why) {
    context.ui.ShowMessage(
        Local("号码记录不可用：" + why + "\n找回未释放的号码和历史记录已停用，取号和释放照常进行。"));
  });
  journal_->BeginRun(account);
  context.threads.Start([this, &context, account, afterRecovery = std::move(afterRecovery)] {
    const std::vector<journal::RecoveredNumber> numbers = Recover(account);
    if (!numbers.empty()) {
      context.ui.ShowMessage(Local(journal::RecoveryMessage(numbers)));
      if (afterRecovery) {
        afterRecovery();  // the refunds changed the balance
      }
    }
  });
}

bool CoreSession::Close(std::chrono::milliseconds limit, ReleaseProgress* progress) {
  const bool closed = CloseRental(rental_->context(), limit, progress);
  if (closed) {
    journal_->EndRun();  // a task that did not end may still hold a number: the next start releases it
  }
  return closed;
}

bool CoreSession::EndWithoutRelease(std::chrono::milliseconds limit) {
  const bool ended = EndRentalWithoutRelease(rental_->context(), limit);
  if (ended) {
    journal_->EndRun();
  }
  return ended;
}

void CoreSession::EndRun() {
  journal_->EndRun();
}

void CoreSession::Abandon() {
  journal_->Abandon();
}

}  // namespace jiema
