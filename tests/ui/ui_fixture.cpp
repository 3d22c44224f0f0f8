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
  ASSERT_TRUE(sim.Start(options)) << sim.LastError();
  // The process id keeps test programs running side by side apart, the counter the tests of one
  // program: jiema-ui-4711-0, then jiema-ui-4711-1.
  static std::atomic<int> serial{0};
  folder = std::filesystem::temp_directory_path() /
           ("jiema-ui-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

void ClientFixture::TearDown() {
  program.reset();
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));  // let destroyed windows go
  sim.Stop();
  std::filesystem::remove_all(folder);
}

ClientProgram& ClientFixture::MakeProgram() {
  Settings settings = DefaultSettings();
  const std::string host = "127.0.0.1:" + std::to_string(sim.Port());
  settings.ApiBaseUrl = "http://" + host;
  settings.VersionCheckUrl = host + "/api/version/check";
  settings.ShopUrl = "http://shop.example/cards";
  settings.SupportContactUrl = "http://support.example/chat";
  settings.SupportHandle = "@support";
  ProgramOptions options;
  options.hooks.showMessage = [this](const wxString& text, const wxString&) { messages.push_back(text); };
  options.hooks.askYesNo = [this](const wxString& text, const wxString&) {
    questions.push_back(text);
    return answerYes;
  };
  options.hooks.openUrl = [this](const wxString& url) {
    urls.push_back(url);
    return browserOpens;
  };
  options.hooks.endProgram = [this](int code) { ended.push_back(code); };
  options.hooks.isActive = [this](wxTopLevelWindow&) { return windowActive; };
  options.hooks.askAttention = [this](wxTopLevelWindow&, bool sound) { attentionAsks.push_back(sound); };
  static std::atomic<int> programs{0};
  options.instanceName = folder.filename().string() + "-" + std::to_string(programs++);
  options.pollScale = 30;
  program.reset();
  program = std::make_unique<ClientProgram>(
      std::make_unique<AppContext>(std::move(settings), SystemHttpRoutines(), folder), std::move(options));
  return *program;
}

bool ClientFixture::StartAndLogin(const std::string& user, const std::string& password) {
  ClientProgram& made = MakeProgram();
  InNextModal([user, password] {
    wxWindow* login = TopWindow("LoginWindow");
    Type(ControlOf<wxTextCtrl>(login, "编辑框1"), user);
    Type(ControlOf<wxTextCtrl>(login, "编辑框2"), password);
    ClickAndWait(ControlOf<wxButton>(login, "按钮1"));
    auto* dialog = dynamic_cast<wxDialog*>(login);
    // Without this a refused sign-in would leave Start waiting in the dialog's modal loop.
    if (TopWindow("LoginWindow") != nullptr && dialog != nullptr && dialog->IsModal()) {
      dialog->EndModal(wxID_CANCEL);  // refused: close it as the user would
    }
  });
  return made.Start();
}

bool ClientFixture::HasMessage(const std::string& utf8) const {
  for (const wxString& message : messages) {
    // The whole text must match; a message that only contains it does not count.
    if (message == Utf8(utf8)) {
      return true;
    }
  }
  return false;
}

}  // namespace jiema::ui::testing
