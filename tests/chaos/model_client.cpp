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
    return;
  }
  routines_ = SystemHttpRoutines();
  // The time-out the chaos run uses: a slow rent reply comes after it.
  routines_.objectFetch = [fetch = routines_.objectFetch](const HttpObjectFetchArgs& args) {
    HttpObjectFetchArgs shorter = args;
    shorter.timeoutSeconds = 1;
    return fetch(shorter);
  };
  api_ = std::make_unique<NumberApiClient>(
      base, [this] { return token_; }, routines_);
  numbers_ = std::make_unique<ApiNumberRequests>(*api_);
  journal_ = std::make_unique<journal::JournalSession>(journalFolder);
  // As the program starts: what runs that are gone left rented is given back, then this run begins.
  journal_->Recover(kAccount, *numbers_);
  journaled_ = std::make_unique<JournaledNumberRequests>(*numbers_, journal_->writer(), [this] {
    return ProjectNameOfItem(objects_->models().two.project.SelectedText());
  });
  catalogue_ = std::make_unique<ApiCatalogueRequests>(
      base, [this] { return token_; }, routines_);
  objects_ = std::make_unique<RentalObjects>(*journaled_, *catalogue_, ui_);
  RentalContext& context = objects_->context();
  context.delay = [this, timeScale](std::chrono::milliseconds amount) {
    return objects_->threads().Sleep(amount / timeScale);
  };
  objects_->releases().SetBackOffForTest({1000ms / timeScale, 2000ms / timeScale, 4000ms / timeScale});
  objects_->releases().SetListener(&journal_->writer());
  context.journal = &journal_->writer();
  journal_->BeginRun(kAccount);

  MainModels& models = objects_->models();
  SwitchChannel(0);
  OnTabChanged(context, kTabPanelTwo);
  objects_->threads().WaitAllEnded(30s);
  models.two.project.Select(0);
  models.one.pollCount.SetText(std::to_string(pollCount));
  models.two.pollCount.SetText(std::to_string(pollCount));
  started_ = models.one.project.Count() >= 2 && models.two.project.Count() >= 1;
}

ModelClient::~ModelClient() {
  if (objects_ && !exited_) {
    Exit();
  }
}

void ModelClient::SwitchChannel(int channel) {
  MainModels& models = objects_->models();
  models.tab.SetCurrent(kTabPanelOne);
  models.one.platform.Select(channel);
  PanelOneProjectSearch(objects_->context());
  models.one.project.Select(1);
  channel_ = channel;
}

void ModelClient::RentPanelOne(int count, int channel) {
  if (channel >= 0 && channel < 4 && channel != channel_) {
    SwitchChannel(channel);
  }
  MainModels& models = objects_->models();
  models.tab.SetCurrent(kTabPanelOne);
  models.one.count.SetText(std::to_string(count));
  OnPanelOneGetNumbers(objects_->context());
}

void ModelClient::RentPanelTwo(int count) {
  MainModels& models = objects_->models();
  models.tab.SetCurrent(kTabPanelTwo);
  models.two.count.SetText(std::to_string(count));
  OnPanelTwoGetNumbers(objects_->context());
}

void ModelClient::ReleaseAll(int panel) {
  OnReleaseAll(objects_->context(), panel == 2 ? Panel::kTwo : Panel::kOne);
}

void ModelClient::RowCommand(int panel, int row, bool blacklist) {
  MainModels& models = objects_->models();
  models.tab.SetCurrent(panel == 2 ? kTabPanelTwo : kTabPanelOne);
  NumberListModel& list = panel == 2 ? models.two.list : models.one.list;
  const int rows = list.RowCount();
  if (rows == 0) {
    return;
  }
  const int chosen = row % rows;
  list.SetSelection(chosen, {chosen});
  if (blacklist) {
    BlacklistCurrentRow(objects_->context());
  } else {
    ReleaseCurrentRow(objects_->context());
  }
}

void ModelClient::Specified(const std::string& phone) {
  MainModels& models = objects_->models();
  models.tab.SetCurrent(kTabPanelOne);
  models.one.specifiedPhone.SetText(phone);
  RentalContext& context = objects_->context();
  // The window runs it on its own thread; here a worker stands in for that thread.
  context.threads.Start([&context] { SpecifiedNumberRun(context); });
}

bool ModelClient::Exit() {
  exited_ = true;
  const bool closed = CloseRental(objects_->context(), 60s);
  objects_->releases().SetListener(nullptr);
  journal_->EndRun();
  journal_->writer().Flush();
  objects_.reset();
  journaled_.reset();
  journal_.reset();
  return closed;
}

}  // namespace jiema::chaos
