// login, balance, recharge, register, shop, support: the account windows' logic behind a terminal.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/balance_and_recharge.h"
#include "app/credential_store.h"
#include "app/local_text.h"
#include "app/register_window.h"
#include "app/start_notices.h"
#include "client.h"
#include "commands.h"
#include "output.h"
#include "platform/console.h"

namespace jiema::cli {
namespace {

// Goes through UTF-8 because path.string() would give the system's narrow encoding on Windows; the
// char8_t units are copied one by one into a plain string.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The password a script hands over: --password, the first line of --password-file FD|PATH (a number
// is an open file descriptor, anything else a file name), or the environment variable JIEMA_PASSWORD.
// Nothing when none of them is given: the user is asked. False (with `error`) when one is given but
// gives no password.
bool ScriptPassword(const ParsedCommand& command, std::optional<std::string>& password, std::string& error) {
  password.reset();
  if (command.Has("password") && command.Has("password-file")) {
    error = "--password and --password-file cannot be used together";
    return false;
  }
  if (command.Has("password")) {
    password = command.Value("password");
    return true;
  }
  if (command.Has("password-file")) {
    const std::string source = command.Value("password-file");
    std::string line;
    bool read = false;
    // "3" reads descriptor 3, so a file of that name has to be given as "./3". A number above
    // 1048576 is out of range and is taken as a file name.
    if (const auto fd = WholeNumber(source, 0, 1 << 20)) {
      read = ReadDescriptorLine(*fd, line);
    } else {
      // The argument's bytes are taken as UTF-8, so a name outside ASCII opens on Windows as well.
      std::ifstream file(std::filesystem::path(std::u8string(source.begin(), source.end())),
                         std::ios::binary);
      read = static_cast<bool>(std::getline(file, line));
      // A file with Windows line ends gives "secret\r" here, and the stray character would become
      // part of the password.
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
    }
    // Tested after the trimming, so a first line holding nothing but a line end is refused too. A
    // last line without a line end still counts as read.
    if (!read || line.empty()) {
      error = "--password-file " + source + " gave no password";
      return false;
    }
    password = std::move(line);
    return true;
  }
  // A variable that is set but empty counts as not given, which leaves the password unset and lets
  // the caller ask.
  if (const char* given = std::getenv("JIEMA_PASSWORD"); given != nullptr && given[0] != '\0') {
    password = given;
  }
  return true;
}

// Session texts pass through FromLocal for JSON and ForTerminal for plain lines; neither form
// prints them raw.
void PrintAccount(Client& client, bool json) {
  Session& session = client.app().session();
  if (json) {
    PrintLine(JsonObject()
                  .Add("email", FromLocal(session.email()))
                  .Add("balance", FromLocal(session.balance()))
                  .Text());
  } else {
    PrintLine("account: " + ForTerminal(session.email()));
    PrintLine("balance: " + ForTerminal(session.balance()));
  }
}

}  // namespace

// The account comes from --user, else stays unset when one is saved, which leaves the choice to
// SignIn, else is asked for. The result is printed last, after the note on whether the credentials
// were saved.
int RunLogin(const ParsedCommand& command) {
  Client client;
  std::optional<std::string> account;
  if (command.Has("user")) {
    account = command.Value("user");
  } else if (client.app().credentials().Load().account.empty()) {
    std::string typed;
    if (!ReadPlainLine("账号: ", typed)) {
      ErrorLine("no account given");
      return kExitError;
    }
    account = typed;
  }
  std::optional<std::string> password;
  std::string error;
  // A script source that fails ends the command instead of falling back to the prompt, where an
  // unattended script would hang.
  if (!ScriptPassword(command, password, error)) {
    ErrorLine(error);
    return kExitError;
  }
  if (!password) {
    std::string typed;
    if (!ReadSecretLine("密码: ", typed)) {
      ErrorLine("no password given");
      return kExitError;
    }
    password = typed;
  }
  if (!client.SignIn(account, password)) {
    ErrorLine("sign-in failed");
    return kExitError;
  }
  // The login window does not report a failed save; the file is read back to tell the user. The
  // password must come back as typed: an empty one means it could not be sealed and was not stored.
  const std::string file = PathText(client.app().credentials().file());
  const SavedCredentials saved = client.app().credentials().Load();
  // Compared in the Local form, since that is how the stored password comes back. A failed save is
  // only reported: the sign-in itself succeeded, so the exit code stays kExitOk.
  if (saved.account.empty() || saved.password != Local(*password)) {
    const std::string why = ConfigFolderProblem(client.app().credentials());
    WriteErr("jiema-cli: the credentials could not be saved in " + file + (why.empty() ? "" : ": " + why) +
             "\n");
  } else {
    WriteErr("credentials saved in " + file + "\n");
  }
  PrintAccount(client, command.json);
  return kExitOk;
}

int RunBalance(const ParsedCommand& command) {
  Client client;
  if (!client.SignInSaved()) {
    return kExitError;
  }
  // Runs the handler behind a click on the main window's status bar; the outcome is then read from
  // the session.
  BalanceAndRecharge(client.app().account(), client.ui())
      .OnStatusBarClicked(BalanceAndRecharge::kPanelOneStatusBar);
  if (client.app().session().balance().empty()) {
    ErrorLine("the service sent no balance");
    return kExitError;
  }
  PrintAccount(client, command.json);
  return kExitOk;
}

// Needs one positional argument, the card key, which is read without a check here. The key is
// typed into the box before the click handler runs, as the handler takes its input from the
// window.
int RunRecharge(const ParsedCommand& command) {
  Client client;
  if (!client.SignInSaved()) {
    return kExitError;
  }
  client.ui().Type(WindowId::kMain, BalanceAndRecharge::kCardKeyBox, command.positionals[0]);
  // Messages shown during sign-in are skipped by position: with one already there, `before` is 1
  // and the recharge's answer is messages[1].
  const std::size_t before = client.ui().Messages().size();
  BalanceAndRecharge(client.app().account(), client.ui()).OnRechargeClicked();
  const std::vector<std::string> messages = client.ui().Messages();
  const std::string shown = messages.size() > before ? messages[before] : std::string();
  // Success is known only by this exact text, so rewording the message in the handler would turn
  // every recharge into a failure here.
  const bool recharged = shown == Local("充值成功");
  Session& session = client.app().session();
  // JSON is printed for a failed recharge as well, with the message shown; the plain form prints a
  // balance only on success.
  if (command.json) {
    PrintLine(JsonObject()
                  .Add("recharged", recharged)
                  .Add("message", FromLocal(shown))
                  .Add("balance", FromLocal(session.balance()))
                  .Text());
  } else if (recharged) {
    PrintLine("balance: " + ForTerminal(session.balance()));
  }
  return recharged ? kExitOk : kExitError;
}

// Fills in the registration window and presses its button without signing in first. The user name
// is the first positional argument, read without a check here.
int RunRegister(const ParsedCommand& command) {
  Client client;
  std::string password;
  std::string repeated;
  std::optional<std::string> given;
  std::string error;
  if (!ScriptPassword(command, given, error)) {
    ErrorLine(error);
    return kExitError;
  }
  if (given) {
    // A password from a script fills both boxes, so the two can differ only when they are typed at
    // the prompts.
    password = repeated = *given;
  } else if (!ReadSecretLine("密码: ", password) || !ReadSecretLine("重复密码: ", repeated)) {
    ErrorLine("no password given");
    return kExitError;
  }
  CliUi& ui = client.ui();
  ui.Type(WindowId::kRegister, RegisterWindow::kUserBox, command.positionals[0]);
  ui.Type(WindowId::kRegister, RegisterWindow::kPasswordBox, password);
  ui.Type(WindowId::kRegister, RegisterWindow::kRepeatBox, repeated);
  RegisterWindow(client.app().account(), ui).OnRegisterClicked();
  // The handler's outcome is read from the window: closed means registered, still open means
  // refused.
  const bool registered = ui.WasClosed(WindowId::kRegister);
  if (command.json) {
    PrintLine(JsonObject().Add("registered", registered).Add("user", command.positionals[0]).Text());
  } else if (registered) {
    PrintLine("registered: " + command.positionals[0]);
  }
  return registered ? kExitOk : kExitError;
}

// Needs no sign-in. JSON takes the address straight from the settings and never runs the click
// handler.
int RunShop(const ParsedCommand& command) {
  Client client;
  if (command.json) {
    PrintLine(JsonObject().Add("url", FromLocal(client.app().settings().ShopUrl)).Text());
    return kExitOk;
  }
  // Has to be set before the click, because the handler hands over the address during the call.
  client.ui().SetUrlsAreResults(true);
  BalanceAndRecharge(client.app().account(), client.ui()).OnBuyCardKeyClicked();
  return kExitOk;
}

// Works like RunShop with the support address, and likewise ends with kExitOk on both paths.
int RunSupport(const ParsedCommand& command) {
  Client client;
  if (command.json) {
    PrintLine(JsonObject().Add("url", FromLocal(client.app().settings().SupportContactUrl)).Text());
    return kExitOk;
  }
  client.ui().SetUrlsAreResults(true);
  BalanceAndRecharge(client.app().account(), client.ui()).OnAddSupportClicked();
  return kExitOk;
}

}  // namespace jiema::cli
