// jiema-cli's account commands, help and argument checks, and catalogue listings against the
// simulated service.
#include "app/credential_store.h"
#include "cli_fixture.h"
#include "platform/profile_file.h"
#include "product_version.h"
#include "text/cp936.h"

namespace jiema::testing {
namespace {

using namespace std::chrono_literals;

// Signs nobody in: help has to work without a saved account and without a single request, the
// version check included.
TEST_F(CliAgainstService, EveryCommandExplainsItself) {
  const Result overview = Run({"--help"});
  EXPECT_EQ(overview.code, 0);
  EXPECT_NE(overview.out.find("Usage: jiema-cli COMMAND"), std::string::npos);
  // The list is kept by hand, so a new command is covered only once its name is added here.
  for (const std::string name : {"login", "balance", "recharge", "register", "shop", "support", "projects",
                                 "countries", "rent", "release", "blacklist"}) {
    const Result help = Run({name, "--help"});
    EXPECT_EQ(help.code, 0) << name;
    EXPECT_NE(help.out.find("Usage: jiema-cli " + name), std::string::npos) << name << ": " << help.out;
    // The spaces around the name tie the match to the command's own entry, so that a longer word
    // containing "rent" does not count.
    EXPECT_NE(overview.out.find("  " + name + " "), std::string::npos) << name;
  }
  EXPECT_TRUE(service.RequestLog().empty());
}

TEST_F(CliAgainstService, VersionIsTheProductVersion) {
  const Result version = Run({"--version"});
  EXPECT_EQ(version.code, 0);
  // Compares the whole output, so an extra line or a missing line break fails as well.
  EXPECT_EQ(version.out, "jiema-cli " + std::string(kProductVersion) + "\n");
  EXPECT_TRUE(service.RequestLog().empty());
}

// Signs in first, so that a refusal comes from the arguments and not from a missing account. The
// final check also needs LogIn itself to leave nothing in the request log.
TEST_F(CliAgainstService, BadArgumentsAreRefusedBeforeAnythingIsSent) {
  LogIn();
  // Each case pairs a command line with a part of the message it must produce. Options that belong
  // to one panel are tried with the other: --channel and --phone with panel two, --country with
  // panel one.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"balance", "extra"}, "unexpected argument 'extra'"},
      {{"recharge"}, "missing KEY"},
      {{"login", "--bogus"}, "unknown option --bogus"},
      {{"rent", "--panel", "one"}, "--project is required"},
      {{"rent", "--panel", "three", "--project", "1"}, "--panel must be 'one' or 'two'"},
      {{"rent", "--panel", "one", "--project", "x"}, "--project must be a project index"},
      {{"rent", "--panel", "one", "--project", "1", "--count", "0"}, "--count must be a number from 1"},
      {{"rent", "--panel", "two", "--project", "1", "--count", "51"}, "rents that many numbers: add --yes"},
      {{"rent", "--panel", "one", "--project", "1", "--polls", "-3"}, "--polls must be a number from 0"},
      {{"rent", "--panel", "one", "--channel", "5", "--project", "1"},
       "--channel must be a number from 1 to 4"},
      {{"rent", "--panel", "two", "--channel", "2", "--project", "1"}, "--channel is for panel one only"},
      {{"rent", "--panel", "two", "--project", "1", "--phone", "123"}, "--phone is for panel one only"},
      {{"rent", "--panel", "one", "--project", "1", "--country", "US"}, "--country is for panel two only"},
      {{"rent", "--panel", "one", "--project", "1", "--phone", "1", "--count", "2"},
       "--count cannot be used"},
      {{"rent", "--panel", "one", "--project", "1", "--virtual=yes"}, "--virtual takes no value"},
      {{"rent", "--panel", "one", "--project"}, "--project needs a value"},
      {{"release", "--panel", "one", "--project", "1"}, "missing PHONE"},
      {{"projects", "--panel", "one", "--panel", "two"}, "--panel given twice"},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.args);
    std::string line;
    // Joins the arguments into a label, so that a failure tells which case it belongs to.
    for (const auto& arg : c.args) {
      line += arg + " ";
    }
    EXPECT_EQ(result.code, 1) << line;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << line << "-> " << result.err;
    // The message goes to standard error alone; a script that reads standard output must get
    // nothing from a refused command.
    EXPECT_EQ(result.out, "") << line;
  }
  EXPECT_TRUE(service.RequestLog().empty());
}

TEST_F(CliAgainstService, LoginAsksForThePasswordAndSavesItWhereTheWindowsReadIt) {
  const Result login = Run({"login", "--user", "demo"}, "demo123\n");
  ASSERT_EQ(login.code, 0) << login.err;
  EXPECT_NE(login.out.find("demo@jiema.test"), std::string::npos);
  EXPECT_NE(login.out.find("100.00"), std::string::npos);
  // The version gate ran before the login.
  const auto log = service.RequestLog();
  // An ASSERT, because the next lines index the log. Only the first two requests are fixed; later
  // ones may follow them.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].target, "/api/version/check");
  EXPECT_EQ(log[1].target, "/api/auth/login");

  // The login window's own store reads what the command saved; the password is not stored in clear.
  const SavedCredentials saved = CredentialStore(ConfigFolder()).Load();
  // Reading through CredentialStore, and not from the file directly, shows that the command wrote
  // a form the store can open again.
  EXPECT_EQ(saved.account, "demo");
  EXPECT_EQ(saved.password, "demo123");
  // The section and key names are converted to CP936 to match the bytes in the file; the UTF-8
  // literals would not.
  const std::string stored =
      ReadIniValue(CredentialsFile(ConfigFolder()), Utf8ToCp936("接码"), Utf8ToCp936("密码"));
  // Needed beside the next check: if no password had been stored at all, the search for its clear
  // text would find nothing and pass.
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("demo123"), std::string::npos);

  // The next commands sign in with it.
  const Result balance = Run({"balance", "--json"});
  ASSERT_EQ(balance.code, 0) << balance.err;
  const auto lines = JsonLines(balance.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["email"].text, "demo@jiema.test");
  // The balance is compared as text, so its two decimals are part of what is promised.
  EXPECT_EQ(lines[0]["balance"].text, "100.00");
}

TEST_F(CliAgainstService, OnATerminalThePasswordIsAskedForWithoutEcho) {
  ChildProcess child;
  ASSERT_TRUE(child.StartInTerminal(JIEMA_CLI_PATH, {"login", "--user", "demo"}, environment, 100));
  // Waits for the prompt before typing, because a terminal echoes input that arrives before the
  // program has turned echo off.
  ASSERT_TRUE(child.ReadUntil("密码: ", 30s)) << child.Stdout();
  ASSERT_TRUE(child.Type("demo123\n"));
  EXPECT_EQ(child.Wait(30s), 0) << child.Stdout();
  EXPECT_NE(child.Stdout().find("demo@jiema.test"), std::string::npos) << child.Stdout();
  // A terminal's echo comes back through the same descriptor as the program's output, so an echoed
  // password would show up here.
  EXPECT_EQ(child.Stdout().find("demo123"), std::string::npos) << child.Stdout();
  EXPECT_EQ(CredentialStore(ConfigFolder()).Load().password, "demo123");
}

// Without --user the first line of the input is the account and the second the password.
TEST_F(CliAgainstService, LoginReadsAccountAndPasswordFromAPipe) {
  const Result login = Run({"login", "--json"}, "tester\ntest123456\n");
  ASSERT_EQ(login.code, 0) << login.err;
  const auto lines = JsonLines(login.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["email"].text, "tester@jiema.test");
  EXPECT_EQ(lines[0]["balance"].text, "5.00");
  EXPECT_EQ(CredentialStore(ConfigFolder()).Load().account, "tester");
}

// The service's own message must reach standard error, and the store must stay empty, so that the
// next command asks for a login.
TEST_F(CliAgainstService, RefusedLoginShowsTheServiceMessageAndSavesNothing) {
  const Result login = Run({"login", "--user", "demo", "--password", "wrong"});
  EXPECT_EQ(login.code, 1);
  EXPECT_NE(login.err.find("密码错误"), std::string::npos) << login.err;
  EXPECT_EQ(login.out, "");
  EXPECT_EQ(CredentialStore(ConfigFolder()).Load().account, "");

  const Result balance = Run({"balance"});
  EXPECT_EQ(balance.code, 1);
  EXPECT_NE(balance.err.find("jiema-cli login"), std::string::npos) << balance.err;
}

TEST_F(CliAgainstService, ADamagedKeyAsksForTheSignInAgainAndNeverSendsTheSealedText) {
  LogIn();
  const std::string sealed =
      ReadIniValue(CredentialsFile(ConfigFolder()), Utf8ToCp936("接码"), Utf8ToCp936("密码"));
  // Cutting the key to 7 bytes leaves a file that exists but no longer opens the sealed password,
  // which is a different case from having no key.
  std::filesystem::resize_file(ConfigFolder() / "jiema-credentials.key", 7);

  const Result balance = Run({"balance"});
  EXPECT_EQ(balance.code, 1);
  EXPECT_NE(balance.err.find("请输入账号或密码"), std::string::npos) << balance.err;
  // The balance command has to stop before its login request; otherwise it would sign in with
  // something other than the real password.
  EXPECT_TRUE(Requests("/api/auth/login").empty());
  for (const auto& request : service.RequestLog()) {
    // The first 16 characters are enough to recognise the sealed text, even if a request carried
    // only its beginning.
    EXPECT_EQ(request.body.find(sealed.substr(0, 16)), std::string::npos) << request.body;
  }

  const Result login = Run({"login", "--user", "demo", "--password", "demo123"});
  ASSERT_EQ(login.code, 0) << login.err;
  EXPECT_NE(login.err.find("credentials saved"), std::string::npos) << login.err;
  EXPECT_EQ(login.err.find("could not be saved"), std::string::npos) << login.err;
  // This succeeds only if the second login replaced the damaged key and sealed the password so
  // that it can be opened again.
  EXPECT_EQ(Run({"balance"}).code, 0);
}

TEST_F(CliAgainstService, LoginSaysSoWhenThePasswordCannotBeSealed) {
  // A folder under the key file's name keeps the key from being written, whatever rights the test
  // runs with.
  std::filesystem::create_directories(ConfigFolder() / "jiema-credentials.key");
  const Result login = Run({"login", "--user", "demo", "--password", "demo123"});
  EXPECT_EQ(login.code, 0) << login.err;  // signed in, only the saving failed
  EXPECT_NE(login.err.find("could not be saved"), std::string::npos) << login.err;
  EXPECT_EQ(login.err.find("credentials saved"), std::string::npos) << login.err;
}

TEST_F(CliAgainstService, ScriptsHandThePasswordOverOutsideTheProcessList) {
  // Lies outside the configuration folder, because each case below deletes that folder before it
  // runs.
  const auto file = ConfigFolder().parent_path().parent_path() / "secret.txt";
  // Only the first line counts, and its Windows line break must be cut off: the password is
  // "demo123", without the "\r".
  std::ofstream(file, std::ios::binary) << "demo123\r\nignored\n";
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string input;
  } cases[] = {
      {{"login", "--user", "demo", "--password-file", file.string()}, {}, ""},
      {{"login", "--user", "demo", "--password-file", "0"}, {}, "demo123\n"},  // an open descriptor
      {{"login", "--user", "demo"}, {{"JIEMA_PASSWORD", "demo123"}}, ""},
  };
  for (const auto& c : cases) {
    // Removes what the case before saved, so that its password cannot satisfy this case's check.
    std::filesystem::remove_all(ConfigFolder());
    // The variables of one case must not reach the next: a leftover JIEMA_PASSWORD would supply a
    // password to a case meant to test another way.
    const auto saved = environment;
    environment.insert(c.env.begin(), c.env.end());
    const Result login = Run(c.args, c.input);
    environment = saved;
    EXPECT_EQ(login.code, 0) << c.args.back() << ": " << login.err;
    EXPECT_EQ(CredentialStore(ConfigFolder()).Load().password, "demo123") << c.args.back();
  }

  // Two sources for the password are refused, not ranked, even though the file here holds the
  // right one.
  const Result both = Run({"login", "--user", "demo", "--password", "x", "--password-file", file.string()});
  EXPECT_EQ(both.code, 1);
  EXPECT_NE(both.err.find("cannot be used together"), std::string::npos) << both.err;
  const Result missing = Run({"login", "--user", "demo", "--password-file", file.string() + ".none"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("gave no password"), std::string::npos) << missing.err;
}

TEST_F(CliAgainstService, APlainHttpServiceIsNamedOnceBeforeThePasswordIsSent) {
  const Result loopback = Run({"login", "--user", "demo", "--password", "demo123"});
  EXPECT_EQ(loopback.err.find("not https"), std::string::npos) << loopback.err;  // stays on this machine

  const auto settings = ConfigFolder().parent_path().parent_path() / "remote.ini";
  // The version check still goes to the simulated service, so the run gets as far as the login.
  // That goes to a name under .invalid, a domain reserved never to resolve, so it fails without
  // reaching a real host.
  std::ofstream(settings) << "[settings]\nApiBaseUrl = http://jiema.invalid\nVersionCheckUrl = 127.0.0.1:"
                          << service.Port() << "/api/version/check\n";
  environment["JIEMA_SETTINGS"] = settings.string();
  const Result remote = Run({"login", "--user", "demo", "--password", "demo123"});
  EXPECT_EQ(remote.code, 1);
  const std::string warning = "ApiBaseUrl http://jiema.invalid is not https";
  const auto first = remote.err.find(warning);
  EXPECT_NE(first, std::string::npos) << remote.err;
  // Searches on from just after the first match. If there was none, first + 1 wraps to 0 and the
  // whole text is searched again.
  EXPECT_EQ(remote.err.find(warning, first + 1), std::string::npos) << remote.err;  // once
}

// What keeps a setting or the saved account from being used is named, with the path to look at.
TEST_F(CliAgainstService, WhatCannotBeUsedIsNamedWithItsPath) {
  const auto missing = ConfigFolder().parent_path().parent_path() / "missing.pem";
  // Appends to the settings file the fixture already uses, so its other settings stay in force.
  std::ofstream(environment["JIEMA_SETTINGS"], std::ios::app) << "CaFile = " << missing.string() << "\n";
  // Creates only the parent, so that the next line can put a plain file where the configuration
  // folder should be.
  std::filesystem::create_directories(ConfigFolder().parent_path());
  std::ofstream(ConfigFolder()) << "not a folder";
  const Result login = Run({"login", "--user", "demo", "--password", "demo123"});
  EXPECT_EQ(login.code, 0) << login.err;  // signed in all the same (plain http on this machine)
  const std::string warning = "the certificate file " + missing.string() + " (CaFile) cannot be read";
  const auto first = login.err.find(warning);
  EXPECT_NE(first, std::string::npos) << login.err;
  EXPECT_EQ(login.err.find(warning, first + 1), std::string::npos) << login.err;  // once
  EXPECT_NE(login.err.find("could not be saved"), std::string::npos) << login.err;
  EXPECT_NE(login.err.find(ConfigFolder().string() + " is no folder"), std::string::npos) << login.err;
}

// The key adds 10.00 to the demo account's 100.00. Its second use must fail and leave the balance
// at 110.00.
TEST_F(CliAgainstService, RechargeTopsUpOnceAndShowsTheNewBalance) {
  LogIn();
  const Result first = Run({"recharge", "JM-DEMO-0004-T8WD", "--json"});
  ASSERT_EQ(first.code, 0) << first.err;
  auto lines = JsonLines(first.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0]["recharged"].boolean);
  EXPECT_EQ(lines[0]["balance"].text, "110.00");

  const Result again = Run({"recharge", "JM-DEMO-0004-T8WD", "--json"});
  // With --json a refused recharge still prints its one object on standard output; the exit code
  // and "recharged" both tell of the failure.
  EXPECT_EQ(again.code, 1);
  lines = JsonLines(again.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0]["recharged"].boolean);
  // rfind with position 0 matches only at the start, so the service's reason may follow the fixed
  // prefix.
  EXPECT_EQ(lines[0]["message"].text.rfind("充值失败  ", 0), 0u) << lines[0]["message"].text;
  // Asks the service itself, so the check does not depend on what the command printed.
  EXPECT_EQ(service.BalanceOf("demo"), "110.00");
}

TEST_F(CliAgainstService, RegisterCreatesAnAccountThatCanSignIn) {
  // The password is read twice from the input, once to set it and once to confirm it.
  const Result registered = Run({"register", "new@jiema.test"}, "pw-123456\npw-123456\n");
  ASSERT_EQ(registered.code, 0) << registered.err;
  EXPECT_NE(registered.err.find("注册成功，，账号：new@jiema.test"), std::string::npos) << registered.err;
  // A login with the new account proves that the service created it, beyond the message shown
  // above.
  EXPECT_EQ(Run({"login", "--user", "new@jiema.test", "--password", "pw-123456"}).code, 0);

  const Result mismatch = Run({"register", "other@jiema.test"}, "one\ntwo\n");
  EXPECT_EQ(mismatch.code, 1);
  EXPECT_NE(mismatch.err.find("密码不一致请核对后再输入"), std::string::npos) << mismatch.err;
}

TEST_F(CliAgainstService, CataloguesAsTablesAndAsJson) {
  LogIn();
  const Result one = Run({"projects", "--panel", "one", "--channel", "1", "--json"});
  ASSERT_EQ(one.code, 0) << one.err;
  auto lines = JsonLines(one.out);
  ASSERT_EQ(lines.size(), 1u);
  // Panel one's catalogue reads every "{" of the reply as an object, the reply's outer one included:
  // its first item repeats the first project, as the window's combo box shows it.
  const Json& projects = lines[0]["projects"];
  ASSERT_EQ(projects.items.size(), 6u);
  // Both items show the same project but have their own index, 1 and 2, since the index counts
  // positions in the list from 1. The six items thus stand for five projects.
  for (const int i : {0, 1}) {
    EXPECT_EQ(projects.items[i]["index"].number, i + 1);
    EXPECT_EQ(projects.items[i]["name"].text, "微信");
    EXPECT_EQ(projects.items[i]["price"].text, "1.5");
    EXPECT_EQ(projects.items[i]["project_id"].text, "1001");
    EXPECT_EQ(projects.items[i]["country_id"].text, "hk");
  }
  EXPECT_EQ(projects.items[5]["name"].text, "Telegram");
  // The channel chose the platform of the search.
  const auto searches = Requests("/api/project");
  // One run makes exactly one search; a second request would fail here even if the list came out
  // right.
  ASSERT_EQ(searches.size(), 1u);
  // Channel 1 has to arrive as platform 10 at the very start of the body.
  EXPECT_EQ(searches[0].body.rfind("platform_id=10&key=", 0), 0u) << searches[0].body;

  const Result two = Run({"projects", "--panel", "two"});
  ASSERT_EQ(two.code, 0) << two.err;
  // The header must be the first thing printed, with no other text before the table.
  EXPECT_EQ(two.out.rfind("index  name", 0), 0u) << two.out;
  EXPECT_NE(two.out.find("WhatsApp"), std::string::npos);
  // The country id appears in the JSON form above but is left out of the table.
  EXPECT_EQ(two.out.find("country_id"), std::string::npos);

  const Result countries = Run({"countries", "--json"});
  ASSERT_EQ(countries.code, 0) << countries.err;
  lines = JsonLines(countries.out);
  ASSERT_EQ(lines.size(), 1u);
  // An ASSERT, because the first item is read next; the checks on it also fix the order of the
  // list.
  ASSERT_EQ(lines[0]["countries"].items.size(), 10u);
  EXPECT_EQ(lines[0]["countries"].items[0]["code"].text, "US");
  EXPECT_EQ(lines[0]["countries"].items[0]["name"].text, "美国");
}

// Compares the whole output, so the link stands alone on its line and a script can use it as it
// is. No login comes first.
TEST_F(CliAgainstService, LinksArePrinted) {
  const Result shop = Run({"shop"});
  EXPECT_EQ(shop.code, 0);
  EXPECT_EQ(shop.out, "http://shop.jiema.test/buy\n");
}

}  // namespace
}  // namespace jiema::testing
