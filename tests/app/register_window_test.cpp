/*
 * Checks the register window's clicks against a fake service that records requests and a fake
 * screen that records events. A click compares the two passwords, sends one request, and then
 * either announces the account and closes the window or shows the reply and ends the program. It
 * all happens inside the click, so the events can be compared in order.
 */
#include "app/register_window.h"

#include "account_fixture.h"

namespace jiema {
namespace {

using testing::L;

class RegisterWindowTest : public testing::AccountFixture {
 protected:
  void Type(std::string_view user, std::string_view password, std::string_view repeat) {
    ui.Control(WindowId::kRegister, "编辑框1") = user;
    ui.Control(WindowId::kRegister, "编辑框2") = password;
    ui.Control(WindowId::kRegister, "编辑框3") = repeat;
  }
  RegisterWindow window{account, ui};
};

TEST_F(RegisterWindowTest, SuccessNamesTheAccountAndClosesTheWindow) {
  http.Reply(L(R"({"code":200,"message":"注册成功"})"));
  Type("u@x.y", "a+b&c", "a+b&c");
  window.OnRegisterClicked();
  ASSERT_EQ(http.Requests().size(), 1u);
  const auto r = http.Requests()[0];
  EXPECT_EQ(r.routine, "fetch");
  EXPECT_EQ(r.url, "http://svc/api/auth/register");
  EXPECT_EQ(r.method, kHttpPost);
  EXPECT_EQ(r.headers, "");
  // The user text goes out twice, as username and as email; the repeated password is compared but
  // not sent.
  EXPECT_EQ(r.body, "username=u%40x.y&password=a%2Bb%26c&email=u%40x.y");
  const std::vector<std::string> expected = {"message:" + L("信息：") + ":" + L("注册成功，，账号：u@x.y"),
                                             "close:register"};
  EXPECT_EQ(ui.events, expected);
  EXPECT_FALSE(ui.endedWith.has_value());
}

TEST_F(RegisterWindowTest, PasswordsMustMatchExactly) {
  // The two differ only in the case of one letter, which is enough to stop the request.
  Type("u@x.y", "Secret", "secret");
  window.OnRegisterClicked();
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_EQ(ui.events,
            std::vector<std::string>{"message:" + L("信息：") + ":" + L("密码不一致请核对后再输入")});
  EXPECT_EQ(ui.Control(WindowId::kRegister, "编辑框2"), "Secret");  // contents stay
}

TEST_F(RegisterWindowTest, TwoEmptyPasswordsAreSent) {
  // A bare text instead of JSON. Two empty passwords are equal, so they pass the comparison and
  // the request goes out.
  http.Reply(L("注册成功"));
  Type("", "", "");
  window.OnRegisterClicked();
  ASSERT_EQ(http.Requests().size(), 1u);
  EXPECT_EQ(http.Requests()[0].body, "username=&password=&email=");
}

TEST_F(RegisterWindowTest, RefusalOrSilenceShowsTheReplyAndEndsTheProgram) {
  for (const std::string& reply : {L(R"({"code":422,"message":"用户已存在"})"), std::string()}) {
    // Fresh fakes for each round, so that the second list of events starts empty.
    testing::FakeHttp local;
    testing::FakeUi localUi;
    local.Reply(reply);
    AccountService service(settings, session, local.Routines());
    RegisterWindow refused(service, localUi);
    localUi.Control(WindowId::kRegister, "编辑框1") = "u@x.y";
    refused.OnRegisterClicked();
    // The whole reply is shown, JSON included, not just its message field; an empty reply gives a
    // message without text.
    const std::vector<std::string> expected = {"message:" + L("信息：") + ":" + reply, "end:0"};
    EXPECT_EQ(localUi.events, expected);
  }
}

TEST_F(RegisterWindowTest, ResetEmptiesTheBoxesAndSendsNothing) {
  Type("u", "p", "q");
  window.OnResetClicked();
  for (const auto box : {"编辑框1", "编辑框2", "编辑框3"}) {
    EXPECT_EQ(ui.Control(WindowId::kRegister, box), "");
  }
  EXPECT_TRUE(http.Requests().empty());
}

}  // namespace
}  // namespace jiema
