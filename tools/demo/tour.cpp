#include "tour.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "app/app_context.h"
#include "output.h"
#include "ui/main_window.h"
#include "ui_driver.h"

namespace jiema::demo {
namespace {

using std::chrono::seconds;
using ui::testing::Click;
using ui::testing::ClickAndWait;
using ui::testing::ControlOf;
using ui::testing::PumpUntil;
using ui::testing::Type;

constexpr const char* kCardKey = "JM-DEMO-0001-A7K2";  // a card of the demo service
constexpr int kCodeColumn = 4;

// The amount of a status bar's balance part ("余额:100.00 点击刷新"); -1 when it shows none.
double BalanceOf(const wxStatusBar& bar) {
  const std::string text = Text(bar.GetStatusText(1));
  const std::string prefix = "余额:";
  if (text.compare(0, prefix.size(), prefix) != 0) {
    return -1;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str() + prefix.size(), &end);
  return end == text.c_str() + prefix.size() ? -1 : value;
}

std::string Money(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

bool SameMoney(double a, double b) {
  return Money(a) == Money(b);
}

wxString Clipboard() {
  wxTextDataObject data;
  if (wxTheClipboard->Open()) {
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
  }
  return data.GetText();
}

std::string Seconds(std::chrono::steady_clock::duration elapsed) {
  const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace

Tour::Tour(std::filesystem::path shots) : camera_(std::move(shots)) {}

Tour::~Tour() {
  program_.reset();
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));  // let the destroyed windows go
}

template <typename T>
T* Tour::Control(const char* name) const {
  return ControlOf<T>(program_->mainWindow(), name);
}

bool Tour::Fail(const std::string& why) {
  failure_ = why;
  return false;
}

bool Tour::ShowedMessage(const std::string& utf8) const {
  for (const wxString& message : messages_) {
    if (Text(message) == utf8) {
      return true;
    }
  }
  return false;
}

int Tour::Run() {
  static const Step kSteps[] = {
      {"Sign in with the saved demo account", &Tour::SignIn},
      {"Panel one (短信接收一): search the projects (搜索)", &Tour::SearchProjects},
      {"Rent three numbers (取号数量 3, 取号)", &Tour::RentThree},
      {"The codes arrive", &Tour::CodesArrive},
      {"Copy a code (right click, 复制验证码)", &Tour::CopyCode},
      {"Give every number back (全部释放)", &Tour::ReleaseAll},
      {"Panel two (短信接收二): rent one number", &Tour::PanelTwoRents},
      {"Recharge with the demo card key (充值)", &Tour::Recharge},
      {"Refresh panel two's balance (click its status bar)", &Tour::RefreshBalance},
  };
  constexpr int kCount = static_cast<int>(std::size(kSteps));
  cli::PrintLine("jiema guided tour: the client's windows on a virtual display, driven as a user would.");
  cli::PrintLine("screenshots go to " + camera_.folder().string());
  const auto tourStart = std::chrono::steady_clock::now();
  int passed = 0;
  for (const Step& step : kSteps) {
    cli::PrintLine("");
    char number[32];
    std::snprintf(number, sizeof number, "[%d/%d] ", passed + 1, kCount);
    cli::PrintLine(number + std::string(step.title));
    const auto start = std::chrono::steady_clock::now();
    if (!(this->*step.run)()) {
      cli::PrintLine("    FAILED: " + failure_);
      if (program_ != nullptr && program_->mainWindow() != nullptr) {
        camera_.Take(Main(), "failed");
      }
      break;
    }
    cli::PrintLine("    ok (" + Seconds(std::chrono::steady_clock::now() - start) + ")");
    ++passed;
  }
  cli::PrintLine("");
  cli::PrintLine("summary: " + std::to_string(passed) + " of " + std::to_string(kCount) +
                 " steps showed what they should, in " +
                 Seconds(std::chrono::steady_clock::now() - tourStart));
  if (passed == kCount) {
    cli::PrintLine("  signed in, 3 numbers with their codes on panel one and 1 on panel two, copied code " +
                   copiedCode_ + ", recharged: balance " + Money(balanceBefore_) + " -> " +
                   Money(balanceAfter_));
  }
  cli::PrintLine("  " + std::to_string(camera_.taken()) + " screenshots in " + camera_.folder().string());
  return passed == kCount ? 0 : 1;
}

bool Tour::SignIn() {
  ui::ProgramOptions options;
  options.hooks.showMessage = [this](const wxString& text, const wxString& title) {
    Say("message box \"" + Text(title) + "\": " + Text(text));
    messages_.push_back(text);
  };
  options.hooks.openUrl = [](const wxString& url) {
    Say("would open " + Text(url));
    return true;
  };
  options.hooks.endProgram = [](int code) { Say("the program would end with " + std::to_string(code)); };
  options.instanceName = "jiema-tour-" + std::to_string(::getpid());  // beside a running client
  program_ = std::make_unique<ui::ClientProgram>(CreateProgramContext(), std::move(options));

  // The login window is modal: the user's part runs inside its loop.
  bool clicked = false;
  ui::testing::InNextModal([this, &clicked] {
    wxWindow* login = ui::testing::TopWindow("LoginWindow");
    auto* user = ControlOf<wxTextCtrl>(login, "编辑框1");
    auto* password = ControlOf<wxTextCtrl>(login, "编辑框2");
    if (user == nullptr || password == nullptr) {
      return;
    }
    Say("login window: 账号 \"" + Text(user->GetValue()) + "\", 密码 " +
        std::string(password->GetValue().length(), '*'));
    if (user->IsEmpty()) {  // no saved account: type the demo one
      Type(user, "demo");
      Type(password, "demo123");
      Say("typed the demo account demo / demo123");
    }
    camera_.Take(*login, "login");
    Say("click 登录");
    ClickAndWait(ControlOf<wxButton>(login, "按钮1"));  // the sign-in runs while the window goes on
    clicked = true;
    auto* dialog = dynamic_cast<wxDialog*>(ui::testing::TopWindow("LoginWindow"));
    if (dialog != nullptr && dialog->IsModal()) {
      dialog->EndModal(wxID_CANCEL);  // refused: close it as the user would
    }
  });
  if (!program_->Start()) {
    return Fail(clicked ? "the sign-in was refused" : "no login window came up");
  }
  Say("main window \"" + Text(Main().GetTitle()) + "\" is open");
  Say("状态条4: " + StatusLine(*Main().panelOneStatus()));
  camera_.Take(Main(), "signed-in");
  balanceBefore_ = BalanceOf(*Main().panelOneStatus());
  return balanceBefore_ >= 0 || Fail("the status bar shows no balance");
}

bool Tour::SearchProjects() {
  auto* projects = Control<wxChoice>("组合框项目选择");
  Click(Control<wxButton>("按钮搜索"));
  if (projects == nullptr || !PumpUntil([&] { return projects->GetCount() > 0; }, seconds(20))) {
    return Fail("the project list stayed empty");
  }
  Say("组合框项目选择 lists " + std::to_string(projects->GetCount()) + " projects:");
  for (unsigned i = 0; i < projects->GetCount() && i < 5; ++i) {
    Say("  " + Text(projects->GetString(i)) +
        (static_cast<int>(i) == projects->GetSelection() ? "  <- chosen" : ""));
  }
  if (projects->GetCount() > 5) {
    Say("  ...");
  }
  Say("状态条4: " + StatusLine(*Main().panelOneStatus()));
  return true;
}

bool Tour::RentThree() {
  Type(Control<wxTextCtrl>("编辑框线程"), "3");
  Click(Control<wxButton>("按钮取号"));
  const ui::NumberListView& list = *Main().panelOneList();
  if (!WatchList(
          list, [&] { return list.GetItemCount() == 3; }, seconds(30))) {
    return Fail("the list did not show three numbers");
  }
  Say("状态条4: " + StatusLine(*Main().panelOneStatus()));
  return true;
}

bool Tour::CodesArrive() {
  const ui::NumberListView& list = *Main().panelOneList();
  const auto allCodes = [&] {
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (list.CellText(row, kCodeColumn).empty()) {
        return false;
      }
    }
    return list.GetItemCount() == 3;
  };
  Say("polling every 3 s until the SMS arrive...");
  if (!WatchList(list, allCodes, seconds(60))) {
    return Fail("not every number showed its code within 60 s");
  }
  Say("状态条4: " + StatusLine(*Main().panelOneStatus()));
  camera_.Take(Main(), "codes-arrived");
  return true;
}

bool Tour::CopyCode() {
  ui::NumberListView& list = *Main().panelOneList();
  list.SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                    wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  Say("selected row 1; 功能 -> 复制验证码");
  wxCommandEvent command(wxEVT_MENU, ui::MainWindow::FirstMenuId() + 1);
  Main().GetEventHandler()->ProcessEvent(command);
  copiedCode_ = Text(Clipboard());
  Say("clipboard: " + copiedCode_);
  Say("状态条4: " + StatusLine(*Main().panelOneStatus()));
  if (copiedCode_.empty() || copiedCode_ != Text(list.CellText(0, kCodeColumn))) {
    return Fail("the clipboard does not hold row 1's code");
  }
  return true;
}

bool Tour::ReleaseAll() {
  Click(Control<wxButton>("按钮释放"));
  const ui::NumberListView& list = *Main().panelOneList();
  if (!WatchList(
          list, [&] { return list.GetItemCount() == 0; }, seconds(30))) {
    return Fail("the list was not emptied");
  }
  Say("状态条4: " + StatusLine(*Main().panelOneStatus()));
  return true;
}

bool Tour::PanelTwoRents() {
  Main().tabs()->SetSelection(1);  // reports the page change as a click on the tab does
  auto* projects = Control<wxChoice>("组合框项目选择1");
  auto* countries = Control<wxChoice>("组合框国家选择1");
  if (projects == nullptr || countries == nullptr ||
      !PumpUntil([&] { return projects->GetCount() > 0 && countries->GetCount() > 1; }, seconds(20))) {
    return Fail("panel two's project and country lists stayed empty");
  }
  Say("project \"" + Text(projects->GetStringSelection()) + "\" of " + std::to_string(projects->GetCount()) +
      ", country \"" + Text(countries->GetStringSelection()) + "\" of " +
      std::to_string(countries->GetCount()) + "; click 取号");
  Click(Control<wxButton>("按钮取号1"));
  const ui::NumberListView& list = *Main().panelTwoList();
  if (!WatchList(
          list, [&] { return list.GetItemCount() == 1 && !list.CellText(0, kCodeColumn).empty(); },
          seconds(60))) {
    return Fail("panel two's number did not show its code within 60 s");
  }
  Say("状态条1: " + StatusLine(*Main().panelTwoStatus()));
  camera_.Take(Main(), "panel-two");
  return true;
}

bool Tour::Recharge() {
  Main().tabs()->SetSelection(2);
  wxStatusBar& bar = *Main().panelOneStatus();
  const wxString before = bar.GetStatusText(1);
  Say("状态条4 before: " + StatusLine(bar));
  Say("card key " + std::string(kCardKey) + ", click 充值");
  Type(Control<wxTextCtrl>("编辑框卡密"), kCardKey);
  Click(Control<wxButton>("按钮充值"));
  // The service's reply carries the new balance: the card's value less what the codes cost since the
  // balance was last shown.
  const bool shown =
      PumpUntil([&] { return bar.GetStatusText(1) != before && BalanceOf(bar) >= 0; }, seconds(20));
  Say("状态条4 after:  " + StatusLine(bar));
  camera_.Take(Main(), "recharged");
  if (!ShowedMessage("充值成功")) {
    return Fail("no message \"充值成功\"");
  }
  balanceAfter_ = BalanceOf(bar);
  return shown || Fail("状态条4 does not show a new balance");
}

bool Tour::RefreshBalance() {
  Main().tabs()->SetSelection(1);
  wxStatusBar& bar = *Main().panelTwoStatus();
  Say("状态条1 before: " + StatusLine(bar));
  Say("click 状态条1");
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  press.SetEventObject(&bar);
  bar.GetEventHandler()->ProcessEvent(press);
  const bool shown = PumpUntil([&] { return SameMoney(BalanceOf(bar), balanceAfter_); }, seconds(20));
  Say("状态条1 after:  " + StatusLine(bar));
  camera_.Take(Main(), "balance-refreshed");
  return shown || Fail("状态条1 does not show the balance " + Money(balanceAfter_));
}

}  // namespace jiema::demo
