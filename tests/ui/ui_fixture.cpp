#include "ui_fixture.h"

#include <unistd.h>

#include <atomic>
#include <thread>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>

#include "app/settings.h"
#include "service/http_routines.h"
#include "text/cp936.h"

namespace jiema::ui::testing {

void ClientFixture::SetUp() {
  sim::Options options;
  options.sms.kind = sim::SmsSchedule::Kind::kFixed;
  options.sms.minMs = options.sms.maxMs = 300;
  ASSERT_TRUE(sim_.Start(options)) << sim_.LastError();
  static std::atomic<int> serial{0};
  folder_ = std::filesystem::temp_directory_path() /
            ("jiema-ui-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
}

void ClientFixture::TearDown() {
  program_.reset();
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));  // let destroyed windows go
  sim_.Stop();
  std::filesystem::remove_all(folder_);
}

ClientProgram& ClientFixture::MakeProgram() {
  Settings settings = DefaultSettings();
  const std::string host = "127.0.0.1:" + std::to_string(sim_.Port());
  settings.ApiBaseUrl = "http://" + host;
  settings.VersionCheckUrl = host + "/api/version/check";
  settings.ShopUrl = "http://shop.example/cards";
  settings.SupportContactUrl = "http://support.example/chat";
  settings.SupportHandle = "@support";
  ProgramOptions options;
  options.hooks.showMessage = [this](const wxString& text, const wxString&) { messages_.push_back(text); };
  options.hooks.askYesNo = [this](const wxString& text, const wxString&) {
    questions_.push_back(text);
    return answerYes_;
  };
  options.hooks.openUrl = [this](const wxString& url) { urls_.push_back(url); };
  options.hooks.endProgram = [this](int code) { ended_.push_back(code); };
  options.hooks.isActive = [this](wxTopLevelWindow&) { return windowActive_; };
  options.hooks.askAttention = [this](wxTopLevelWindow&, bool sound) { attentionAsks_.push_back(sound); };
  static std::atomic<int> programs{0};
  options.instanceName = folder_.filename().string() + "-" + std::to_string(programs++);
  options.pollScale = 30;
  program_.reset();
  program_ = std::make_unique<ClientProgram>(
      std::make_unique<AppContext>(std::move(settings), SystemHttpRoutines(), folder_), std::move(options));
  return *program_;
}

bool ClientFixture::StartAndLogin(const std::string& user, const std::string& password) {
  ClientProgram& program = MakeProgram();
  InNextModal([user, password] {
    wxWindow* login = TopWindow("LoginWindow");
    Type(ControlOf<wxTextCtrl>(login, "编辑框1"), user);
    Type(ControlOf<wxTextCtrl>(login, "编辑框2"), password);
    ClickAndWait(ControlOf<wxButton>(login, "按钮1"));
    auto* dialog = dynamic_cast<wxDialog*>(login);
    if (TopWindow("LoginWindow") != nullptr && dialog != nullptr && dialog->IsModal()) {
      dialog->EndModal(wxID_CANCEL);  // refused: close it as the user would
    }
  });
  return program.Start();
}

bool ClientFixture::HasMessage(const std::string& utf8) const {
  for (const wxString& message : messages_) {
    if (message == Utf8(utf8)) {
      return true;
    }
  }
  return false;
}

}  // namespace jiema::ui::testing
