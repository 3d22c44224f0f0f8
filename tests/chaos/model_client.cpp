/*
 * Drives the real rental core inside the test process the way the window would. The constructor
 * signs in, builds the request objects on HTTP routines with a short time-out, opens the core on
 * the journal folder, recovers earlier runs and fills both panels' lists. Each action then writes
 * its input into the shared panel models, or passes it along, and calls the rental code that reads
 * it. The actions use core_ unchecked, so they may be called only after a successful start and
 * before Exit, which destroys the core.
 */
#include "model_client.h"

#include <chrono>

#include "net/http_object_fetch.h"
#include "rental/catalogue_reader.h"
#include "rental/catalogue_search.h"
#include "rental/panel_one_run.h"
#include "rental/panel_one_task.h"
#include "rental/panel_two_task.h"
#include "rental/release_all.h"
#include "rental/row_commands.h"
#include "service/http_routines.h"
#include "text/reply_text.h"
#include "text/text_search.h"
#include "window/main_window_handlers.h"

namespace jiema::chaos {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "demo@jiema.test";

}  // namespace

ModelClient::ModelClient(const std::string& base, const std::filesystem::path& journalFolder, int timeScale,
                         int pollCount) {
  // Logins are not faulted; a few attempts ride out nothing but a loaded machine.
  for (int attempt = 0; attempt < 3 && token_.empty(); ++attempt) {
    token_ = TextBetween(
        ReplyText(HttpObjectFetch(base + "/api/auth/login", kHttpPost, "username=demo&password=demo123")),
        "token\":\"", "\"");
  }
  if (token_.empty()) {
    // Without a token core_ stays null and started_ false; the destructor then has nothing to
    // close.
    return;
  }
  routines_ = SystemHttpRoutines();
  // The time-out the chaos run uses: a slow rent reply comes after it.
  routines_.objectFetch = [fetch = routines_.objectFetch](const HttpObjectFetchArgs& args) {
    // The capture holds the original fetch. Calling routines_.objectFetch here instead would enter
    // this wrapper again without end.
    HttpObjectFetchArgs shorter = args;
    shorter.timeoutSeconds = 1;
    return fetch(shorter);
  };
  api_ = std::make_unique<NumberApiClient>(
      base, [this] { return token_; }, routines_);
  numbers_ = std::make_unique<ApiNumberRequests>(*api_);
  catalogue_ = std::make_unique<ApiCatalogueRequests>(
      base, [this] { return token_; }, routines_);
  // The core is given numbers_, catalogue_ and ui_. The class declares core_ after them, so it is
  // destroyed before them; keep that order.
  core_ = std::make_unique<CoreSession>(*numbers_, *catalogue_, ui_, journalFolder);
  RentalContext& context = core_->context();
  // Waits shrink by integer division: at a timeScale of 20, 1000 ms become 50 ms and 10 ms become
  // 0. timeScale must not be 0.
  context.delay = [this, timeScale](std::chrono::milliseconds amount) {
    return core_->rental().threads().Sleep(amount / timeScale);
  };
  core_->rental().releases().SetBackOffForTest({1000ms / timeScale, 2000ms / timeScale, 4000ms / timeScale});
  // As the program starts: what runs that are gone left rented is given back, then this run begins.
  core_->Recover(kAccount);
  core_->BeginRun(kAccount);

  MainModels& models = core_->rental().models();
  SwitchChannel(0);
  OnTabChanged(context, kTabPanelTwo);
  // Gives the core's threads up to 30 s to end before a project is selected and the lists are
  // counted.
  core_->rental().threads().WaitAllEnded(30s);
  models.two.project.Select(0);
  models.one.pollCount.SetText(std::to_string(pollCount));
  models.two.pollCount.SetText(std::to_string(pollCount));
  // Panel one needs two projects because SwitchChannel selects index 1; panel two needs one
  // because index 0 is selected above.
  started_ = models.one.project.Count() >= 2 && models.two.project.Count() >= 1;
}

ModelClient::~ModelClient() {
  if (core_ && !exited_) {
    Exit();
  }
}

void ModelClient::SwitchChannel(int channel) {
  MainModels& models = core_->rental().models();
  models.tab.SetCurrent(kTabPanelOne);
  // The platform is chosen before the search, and the project only after it, since the search
  // works on the models as they stand.
  models.one.platform.Select(channel);
  PanelOneProjectSearch(core_->rental().context());
  models.one.project.Select(1);
  channel_ = channel;
}

void ModelClient::RentPanelOne(int count, int channel) {
  // A channel outside 0 to 3 means staying on the current one, and the current channel is not
  // searched again.
  if (channel >= 0 && channel < 4 && channel != channel_) {
    SwitchChannel(channel);
  }
  MainModels& models = core_->rental().models();
  // Set even without a switch, because an earlier action may have left panel two in front.
  models.tab.SetCurrent(kTabPanelOne);
  models.one.count.SetText(std::to_string(count));
  OnPanelOneGetNumbers(core_->rental().context());
}

void ModelClient::RentPanelTwo(int count) {
  MainModels& models = core_->rental().models();
  models.tab.SetCurrent(kTabPanelTwo);
  models.two.count.SetText(std::to_string(count));
  OnPanelTwoGetNumbers(core_->rental().context());
}

void ModelClient::ReleaseAll(int panel) {
  OnReleaseAll(core_->rental().context(), panel == 2 ? Panel::kTwo : Panel::kOne);
}

void ModelClient::RowCommand(int panel, int row, bool blacklist) {
  MainModels& models = core_->rental().models();
  models.tab.SetCurrent(panel == 2 ? kTabPanelTwo : kTabPanelOne);
  NumberListModel& list = panel == 2 ? models.two.list : models.one.list;
  const int rows = list.RowCount();
  // Leaving on an empty list also keeps the modulo below from dividing by zero.
  if (rows == 0) {
    return;
  }
  // Wraps any non-negative row into the list: row 7 of 3 rows selects row 1.
  const int chosen = row % rows;
  list.SetSelection(chosen, {chosen});
  if (blacklist) {
    BlacklistCurrentRow(core_->rental().context());
  } else {
    ReleaseCurrentRow(core_->rental().context());
  }
}

void ModelClient::Specified(const std::string& phone) {
  MainModels& models = core_->rental().models();
  models.tab.SetCurrent(kTabPanelOne);
  models.one.specifiedPhone.SetText(phone);
  // The worker keeps a reference to the core's context, so it must have ended before Exit destroys
  // the core.
  RentalContext& context = core_->rental().context();
  // The window runs it on its own thread; here a worker stands in for that thread.
  context.threads.Start([&context] { SpecifiedNumberRun(context); });
}

bool ModelClient::Exit() {
  // Set first so that the destructor does not close a second time. The run is ended and the
  // journal flushed while the core still exists; the core is then destroyed whatever CloseRental
  // returned. A second call would find core_ null.
  exited_ = true;
  const bool closed = CloseRental(core_->context(), 60s);
  core_->EndRun();
  core_->journal().writer().Flush();
  core_.reset();
  return closed;
}

}  // namespace jiema::chaos
