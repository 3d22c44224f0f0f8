// The login and registration windows as the user meets them at start-up.
#include <wx/dialog.h>
#include <wx/stattext.h>

#include "app/credential_store.h"
#include "ui_fixture.h"

namespace jiema::ui::testing {
namespace {

using LoginUiTest = ClientFixture;

// Both status bars must be filled at sign-in, including the one on a page that has not been opened
// yet. An empty `ended` shows that the program did not ask to exit on the way.
TEST_F(LoginUiTest, SignInShowsMainWindowWithAccountAndBalance) {
  ASSERT_TRUE(StartAndLogin());
  ASSERT_NE(program->mainWindow(), nullptr);
  EXPECT_TRUE(Main().IsShown());
  EXPECT_EQ(Main().GetTitle(), Utf8("telegram客服：@support"));
  // The program's own icon in the title bar, the small size included.
  EXPECT_TRUE(Main().GetIcons().GetIcon(wxSize(16, 16), wxIconBundle::FALLBACK_NONE).IsOk());
  for (const char* bar : {"状态条4", "状态条1"}) {
    EXPECT_EQ(StatusPart(bar, 0), Utf8("账号：demo@jiema.test"));
    EXPECT_EQ(StatusPart(bar, 1), Utf8("余额:100.00 点击刷新"));
    EXPECT_EQ(StatusPart(bar, 2), Utf8("当前状态："));
    EXPECT_EQ(StatusPart(bar, 4), Utf8("失败数量："));
  }
  EXPECT_TRUE(ended.empty());
}

// The focus starts in the first empty box; Enter presses "登录" from any box.
TEST_F(LoginUiTest, EnterSignsInFromTheFirstEmptyBox) {
  MakeProgram();
  bool accountFocused = false;
  bool passwordFocused = false;
  // The step has to be queued before Start(), because Start() blocks in the login window's modal
  // loop, and that loop is what runs the step.
  InNextModal([&] {
    auto* login = dynamic_cast<wxDialog*>(TopWindow("LoginWindow"));
    auto* account = ControlOf<wxTextCtrl>(login, "编辑框1");
    auto* password = ControlOf<wxTextCtrl>(login, "编辑框2");
    // Focus arrives through events, so it is polled for instead of read once. The outcome goes
    // into a flag that is judged after Start(): a failed ASSERT in here would leave only the
    // lambda, with the dialog still open and Start() waiting on it.
    accountFocused = PumpUntil([&] { return wxWindow::FindFocus() == account; }, std::chrono::seconds(2));
    Type(account, "demo");
    Type(password, "demo123");
    password->SetFocus();
    passwordFocused = PumpUntil([&] { return wxWindow::FindFocus() == password; }, std::chrono::seconds(2));
    // Sent as the char hook event, which a dialog sees before the focused control gets the key.
    // The password box is named as the source, as if the key had been pressed there.
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(password);
    login->GetEventHandler()->ProcessEvent(enter);
  });
  ASSERT_TRUE(program->Start());
  EXPECT_TRUE(accountFocused);
  EXPECT_TRUE(passwordFocused);
  EXPECT_TRUE(Main().IsShown());
}

// A dialog in the font in use: every text whole, an account of ordinary length whole in its box,
// nothing overlapped, nothing outside.
void ExpectDialogFits(wxWindow* dialog) {
  ASSERT_NE(dialog, nullptr);
  const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
  std::vector<wxWindow*> shown;
  for (wxWindow* child : dialog->GetChildren()) {
    if (!child->IsShown()) {
      continue;
    }
    const wxString name = child->GetName();
    EXPECT_TRUE(client.Contains(child->GetRect())) << name;
    if (dynamic_cast<wxTextCtrl*>(child) != nullptr) {
      EXPECT_GT(child->GetClientSize().x, child->GetTextExtent("someone.name@example.com").x) << name;
    } else {
      EXPECT_GE(child->GetSize().x, child->GetBestSize().x) << name;
      EXPECT_GE(child->GetSize().y, child->GetBestSize().y) << name;
    }
    // Not even a label's empty end may lie over another control: Windows would paint it over that one.
    for (wxWindow* other : shown) {
      EXPECT_FALSE(child->GetRect().Intersects(other->GetRect())) << name << " over " << other->GetName();
    }
    shown.push_back(child);
  }
}

TEST_F(LoginUiTest, DialogsLayoutFitsTheirTexts) {
  MakeProgram();
  InNextModal([&] {
    wxWindow* login = TopWindow("LoginWindow");
    ExpectDialogFits(login);
    InNextModal([] {
      wxWindow* reg = TopWindow("RegisterWindow");
      ExpectDialogFits(reg);
      reg->Close();
    });
    Click(ControlOf<wxButton>(login, "按钮2"));
    login->Close();
  });
  program->Start();
}

// Leaving the login window without signing in is a normal end: Start() returns false, no main
// window is made and exit code 0 is reported exactly once.
TEST_F(LoginUiTest, ClosingLoginWithoutTokenEndsBeforeMainWindow) {
  MakeProgram();
  bool loginHasIcon = false;
  InNextModal([&loginHasIcon] {
    auto* login = dynamic_cast<wxDialog*>(TopWindow("LoginWindow"));
    // FALLBACK_NONE accepts the exact size only, so a scaled icon of another size does not pass
    // for a 32 pixel one.
    loginHasIcon = login->GetIcons().GetIcon(wxSize(32, 32), wxIconBundle::FALLBACK_NONE).IsOk();
    login->Close();
  });
  EXPECT_FALSE(program->Start());
  EXPECT_TRUE(loginHasIcon);
  EXPECT_EQ(program->mainWindow(), nullptr);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], 0);
}

TEST_F(LoginUiTest, RefusedLoginShowsServiceMessageAndKeepsWindowOpen) {
  MakeProgram();
  bool stillOpen = false;
  InNextModal([&] {
    wxWindow* login = TopWindow("LoginWindow");
    Type(ControlOf<wxTextCtrl>(login, "编辑框1"), "demo");
    Type(ControlOf<wxTextCtrl>(login, "编辑框2"), "wrong");
    // Returns once the button is enabled again, which is when the answer has been dealt with; only
    // then does IsModal() tell whether the refusal left the window open.
    ClickAndWait(ControlOf<wxButton>(login, "按钮1"));
    stillOpen = dynamic_cast<wxDialog*>(login)->IsModal();
    // Then the right password.
    Type(ControlOf<wxTextCtrl>(login, "编辑框2"), "demo123");
    ClickAndWait(ControlOf<wxButton>(login, "按钮1"));
  });
  ASSERT_TRUE(program->Start());
  EXPECT_TRUE(stillOpen);
  ASSERT_FALSE(messages.empty());
  EXPECT_FALSE(messages[0].empty());
  // The wording of a refusal is the service's own, so the test asks only that the first message is
  // not empty and does not report success.
  EXPECT_EQ(messages[0].Find(Utf8("成功")), wxNOT_FOUND);
}

// Pressing the button with both boxes empty must bring the prompt. The step then closes the window
// itself, otherwise Start() would not return.
TEST_F(LoginUiTest, EmptyBoxesAskForAccountAndPassword) {
  MakeProgram();
  InNextModal([] {
    wxWindow* login = TopWindow("LoginWindow");
    ClickAndWait(ControlOf<wxButton>(login, "按钮1"));
    dynamic_cast<wxDialog*>(login)->Close();
  });
  EXPECT_FALSE(program->Start());
  EXPECT_TRUE(HasMessage("请输入账号或密码"));
}

TEST_F(LoginUiTest, NextStartShowsSavedCredentialsWithPasswordMasked) {
  ASSERT_TRUE(StartAndLogin());
  // The first program is destroyed before the second is made, so the texts read below come from
  // what outlived it.
  program.reset();
  MakeProgram();
  wxString account;
  wxString password;
  long style = 0;
  InNextModal([&] {
    wxWindow* login = TopWindow("LoginWindow");
    account = ControlOf<wxTextCtrl>(login, "编辑框1")->GetValue();
    auto* box = ControlOf<wxTextCtrl>(login, "编辑框2");
    password = box->GetValue();
    style = box->GetWindowStyle();
    // Signs in with the boxes as they were filled, typing nothing, so the saved credentials must
    // also be usable.
    ClickAndWait(ControlOf<wxButton>(login, "按钮1"));
  });
  ASSERT_TRUE(program->Start());
  EXPECT_EQ(account, "demo");
  EXPECT_EQ(password, "demo123");
  // GetValue() returns the plain text even from a masked box, so the masking can be seen only in
  // the window style.
  EXPECT_NE(style & wxTE_PASSWORD, 0);
}

TEST_F(LoginUiTest, RegisterWindowResetsChecksAndRegisters) {
  MakeProgram();
  // Starts non-empty so that the check for an empty string fails if the inner step never runs or
  // stops before the reset.
  wxString afterReset = "x";
  InNextModal([&] {
    wxWindow* login = TopWindow("LoginWindow");
    // Queued from within the login step and before the click on "按钮2". That click opens the
    // registration window and returns only when it has closed, so the inner step runs in the
    // middle of the click and the sign-in below comes after it.
    InNextModal([&] {
      wxWindow* reg = TopWindow("RegisterWindow");
      ASSERT_NE(reg, nullptr);
      EXPECT_EQ(reg->GetLabel(), "");
      Type(ControlOf<wxTextCtrl>(reg, "编辑框1"), "new@example.test");
      Type(ControlOf<wxTextCtrl>(reg, "编辑框2"), "Secret1");
      Type(ControlOf<wxTextCtrl>(reg, "编辑框3"), "secret1");
      ClickAndWait(ControlOf<wxButton>(reg, "按钮1"));  // passwords differ by case
      // A plain Click() is enough, because the boxes are read straight afterwards and must already
      // be empty.
      Click(ControlOf<wxButton>(reg, "按钮2"));         // reset
      afterReset = ControlOf<wxTextCtrl>(reg, "编辑框1")->GetValue() +
                   ControlOf<wxTextCtrl>(reg, "编辑框2")->GetValue() +
                   ControlOf<wxTextCtrl>(reg, "编辑框3")->GetValue();
      Type(ControlOf<wxTextCtrl>(reg, "编辑框1"), "new@example.test");
      Type(ControlOf<wxTextCtrl>(reg, "编辑框2"), "Secret1");
      Type(ControlOf<wxTextCtrl>(reg, "编辑框3"), "Secret1");
      ClickAndWait(ControlOf<wxButton>(reg, "按钮1"));  // closes the window on success
    });
    Click(ControlOf<wxButton>(login, "按钮2"));
    // Back in the login window: sign in with the new account.
    Type(ControlOf<wxTextCtrl>(login, "编辑框1"), "new@example.test");
    Type(ControlOf<wxTextCtrl>(login, "编辑框2"), "Secret1");
    ClickAndWait(ControlOf<wxButton>(login, "按钮1"));
  });
  ASSERT_TRUE(program->Start());
  EXPECT_TRUE(HasMessage("密码不一致请核对后再输入"));
  EXPECT_EQ(afterReset, "");
  EXPECT_TRUE(HasMessage("注册成功，，账号：new@example.test"));
  // A successful registration leads back to the login window and does not end the program, unlike
  // a refused one.
  EXPECT_TRUE(ended.empty());
}

// A refused registration ends the program with code 0. Here the ending is only recorded in
// `ended`, so both windows stay open and the steps have to close them, the inner one first, before
// Start() can return.
TEST_F(LoginUiTest, RefusedRegistrationShowsReplyAndEndsProgram) {
  MakeProgram();
  InNextModal([] {
    wxWindow* login = TopWindow("LoginWindow");
    InNextModal([] {
      wxWindow* reg = TopWindow("RegisterWindow");
      Type(ControlOf<wxTextCtrl>(reg, "编辑框1"), "demo");  // taken
      Type(ControlOf<wxTextCtrl>(reg, "编辑框2"), "whatever1");
      Type(ControlOf<wxTextCtrl>(reg, "编辑框3"), "whatever1");
      ClickAndWait(ControlOf<wxButton>(reg, "按钮1"));
      if (auto* dialog = dynamic_cast<wxDialog*>(reg)) {
        dialog->EndModal(wxID_CANCEL);  // the real program has ended by now
      }
    });
    Click(ControlOf<wxButton>(login, "按钮2"));
    dynamic_cast<wxDialog*>(login)->Close();
  });
  EXPECT_FALSE(program->Start());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].Find(Utf8("注册成功")), wxNOT_FOUND);
  ASSERT_FALSE(ended.empty());
  // Only the first ending is judged, since closing the login window without a token may report
  // another.
  EXPECT_EQ(ended[0], 0);
}

}  // namespace
}  // namespace jiema::ui::testing
