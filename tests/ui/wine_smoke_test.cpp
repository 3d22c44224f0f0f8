// The Windows build's windows against a service on this machine: under wine the simulated service
// runs natively and the script around this test names it in JIEMA_SMOKE_SERVICE (host:port).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/app_context.h"
#include "app/settings.h"
#include "models/number_list_model.h"
#include "service/http_routines.h"
#include "ui/client_program.h"
#include "ui/main_window.h"
#include "ui/number_list_view.h"
#include "ui_driver.h"

namespace jiema::ui::testing {
namespace {

TEST(WineSmokeTest, SignInRentAndSeeTheCode) {
  const char* service = std::getenv("JIEMA_SMOKE_SERVICE");
  if (service == nullptr || service[0] == '\0') {
    GTEST_SKIP() << "no service named in JIEMA_SMOKE_SERVICE";
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "jiema-wine-smoke";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Settings settings = DefaultSettings();
  settings.ApiBaseUrl = std::string("http://") + service;
  settings.VersionCheckUrl = std::string(service) + "/api/version/check";
  std::vector<wxString> messages;
  ProgramOptions options;
  options.hooks.showMessage = [&messages](const wxString& text, const wxString&) {
    messages.push_back(text);
  };
  options.hooks.openUrl = [](const wxString&) { return true; };
  options.hooks.endProgram = [](int) {};
  options.instanceName = "jiema-wine-smoke";
  options.pollScale = 10;
  auto program = std::make_unique<ClientProgram>(
      std::make_unique<AppContext>(std::move(settings), SystemHttpRoutines(), folder), std::move(options));

  // The script makes the first version check, project search, recharge and release 3 s slow: the
  // window thread's longest pause during each is reported.
  {
    // The reference for the login's figure: hiding a dialog, which the successful login does. Under
    // wine on a display without a window manager this alone holds the thread for about 2 s.
    wxDialog probe(nullptr, wxID_ANY, "probe");
    probe.Show();
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    ReportPause("hiding a dialog (no request)", LongestPauseDuring([&probe] {
                  probe.Hide();
                  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
                }));
  }
  bool loginShown = false;
  bool emptyLoginTold = false;
  WindowPause pause;
  InNextModal([&loginShown, &emptyLoginTold, &messages, &pause] {
    wxWindow* login = TopWindow("LoginWindow");
    loginShown = login != nullptr && login->IsShown();
    // Enter on the empty form, as the keyboard sends it: the user is told what is missing.
    auto* account = ControlOf<wxTextCtrl>(login, "编辑框1");
    PumpUntil([account] { return wxWindow::FindFocus() == account; }, std::chrono::seconds(3));
    wxUIActionSimulator().Char(WXK_RETURN);
    emptyLoginTold = PumpUntil(
        [&messages] {
          return std::find(messages.begin(), messages.end(), Utf8("请输入账号或密码")) != messages.end();
        },
        std::chrono::seconds(5));
    Type(ControlOf<wxTextCtrl>(login, "编辑框1"), "demo");
    Type(ControlOf<wxTextCtrl>(login, "编辑框2"), "demo123");
    pause = LongestPauseDuring([login] { ClickAndWait(ControlOf<wxButton>(login, "按钮1")); });
  });
  ASSERT_TRUE(program->Start()) << (messages.empty() ? std::string() : messages.back().utf8_string());
  ReportPause("login, service 3 s slow", pause);
  EXPECT_TRUE(loginShown);
  EXPECT_TRUE(emptyLoginTold);
  MainWindow* main = program->mainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->IsShown());
  EXPECT_EQ(ControlOf<wxStatusBar>(main, "状态条4")->GetStatusText(0), Utf8("账号：demo@jiema.test"));

  bool done = false;
  pause = LongestPauseDuring([&] { done = ClickAndWait(ControlOf<wxButton>(main, "按钮搜索")); });
  ReportPause("search, service 3 s slow", pause);
  ASSERT_TRUE(done);
  ASSERT_GT(ControlOf<wxChoice>(main, "组合框项目选择")->GetCount(), 0u);
  Click(ControlOf<wxButton>(main, "按钮取号"));
  NumberListView* list = main->panelOneList();
  ASSERT_TRUE(PumpUntil([list] { return list->GetItemCount() == 1 && !list->CellText(0, 4).empty(); },
                        std::chrono::seconds(60)));
  EXPECT_NE(list->CellText(0, 5).Find(list->CellText(0, 4)), wxNOT_FOUND);

  Type(ControlOf<wxTextCtrl>(main, "编辑框卡密"), "JM-DEMO-0001-A7K2");
  pause = LongestPauseDuring([&] { done = ClickAndWait(ControlOf<wxButton>(main, "按钮充值")); });
  ReportPause("recharge, service 3 s slow", pause);
  ASSERT_TRUE(done);
  EXPECT_NE(std::find(messages.begin(), messages.end(), Utf8("充值成功")), messages.end());

  NumberListModel& rows = program->core().models().one.list;
  for (int i = 1; i < 300; ++i) {
    NumberRowCells cells;
    cells[kColumnPhone] = std::to_string(85260000000LL + i);
    rows.AppendRow(std::move(cells));
  }
  pause = LongestPauseDuring(
      [&] { done = ClickAndWait(ControlOf<wxButton>(main, "按钮释放"), std::chrono::seconds(120)); });
  ReportPause("release-all of 300 rows, first release 3 s slow", pause);
  ASSERT_TRUE(done);
  EXPECT_EQ(rows.RowCount(), 0);
  program.reset();
  // The main window is deleted at the next idle time the pump runs, and with it the history's
  // connection to the journal; Windows does not remove a file that is still open.
  std::error_code removed;
  PumpUntil(
      [&] {
        std::filesystem::remove_all(folder, removed);
        return !removed;
      },
      std::chrono::seconds(5));
  EXPECT_FALSE(removed) << removed.message();
}

}  // namespace
}  // namespace jiema::ui::testing
