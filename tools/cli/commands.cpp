#include "commands.h"

#include <string>

namespace jiema::cli {
namespace {

// The values are the name, whether it takes a value, and whether it is required. These four
// options are shared so that the commands using them agree; as panel is required, ParseCommandLine
// refuses "projects" without it before RunProjects is reached.
constexpr OptionSpec kPanel{"panel", true, true};
constexpr OptionSpec kChannel{"channel", true, false};
// Optional, but it shapes the result list: an index from "projects --key X" means the same project
// in "rent" only with the same key.
constexpr OptionSpec kKey{"key", true, false};
// Required, and meant as an index into the search result. The history command has a "project"
// option of its own, which is an optional text filter, and so does not use this one.
constexpr OptionSpec kProject{"project", true, true};

// The raw string begins with a line break, which sets a blank line between it and the text before
// it. The exit codes named here must stay in step with ExitCode in client.h.
constexpr std::string_view kCommonHelp = R"(
Every command also takes --json (machine-readable output on standard output) and --help.
Exit codes: 0 done, 1 error (bad arguments, sign-in, service), 2 some numbers timed out or were refused.
)";

// Numbers the channels as the user types them, from 1. The list has to match kChannels in
// catalogue_choice.cpp, which limits what --channel accepts. It has no leading line break, so
// CommandHelp adds one.
constexpr std::string_view kChannelHelp =
    R"(Panel one's channels (--channel): 1 香港 通道一, 2 香港 通道二, 3 美国 通道一, 4 马来 通道一.
)";

// An entry is the name, the summary, the help text, the syntax and the function to run. The syntax
// lists the options, the names of the required positionals and the number of optional ones, which
// is 0 throughout: "recharge" takes exactly one argument and "balance" none. --json and --help
// must not be listed, as ParseCommandLine handles them before it looks at the options. The syntax
// can only say that an option is known, takes a value or is required; a rule between options, such
// as --channel for panel one only, belongs in the code that reads them. The order here is the
// order Overview prints.
const std::vector<Command> kCommands = {
    {"login",
     "sign in and save the account for the next commands (and the windows)",
     R"(Usage: jiema-cli login [--user NAME] [--password PASSWORD | --password-file FD|PATH]

Signs in as the login window does (version check, login) and saves the account and the password
(protected) in the same "平台配置.ini" the windows read. Without --user the saved account is used
(or asked for). The password comes from --password, from the first line of --password-file (a
number is an open file descriptor, e.g. 3 with "3<secret.txt"; anything else a file name), from the
environment variable JIEMA_PASSWORD, or else it is asked for without echo (from a pipe: one line).
--password is visible to other users of this machine in the process list; prefer the others.
)",
     {{{"user", true, false}, {"password", true, false}, {"password-file", true, false}}, {}, 0},
     &RunLogin},
    {"balance",
     "show the account's balance",
     R"(Usage: jiema-cli balance

Signs in with the saved account and asks the service for the current balance.
)",
     {{}, {}, 0},
     &RunBalance},
    {"recharge",
     "top the account up with a card key",
     R"(Usage: jiema-cli recharge KEY

Signs in with the saved account, recharges with the card key KEY and shows the new balance.
)",
     {{}, {"KEY"}, 0},
     &RunRecharge},
    {"register",
     "create an account (the user name is an e-mail address)",
     R"(Usage: jiema-cli register USER [--password PASSWORD | --password-file FD|PATH]

Creates the account USER on the service. The password comes from --password, --password-file or
JIEMA_PASSWORD as for "login"; without them it is asked for twice without echo. It does not sign
in: run "jiema-cli login" afterwards.
)",
     {{{"password", true, false}, {"password-file", true, false}}, {"USER"}, 0},
     &RunRegister},
    {"shop",
     "print the address of the card-key shop",
     R"(Usage: jiema-cli shop

Prints the web address where card keys are bought.
)",
     {{}, {}, 0},
     &RunShop},
    {"support",
     "print the customer-service chat address",
     R"(Usage: jiema-cli support

Prints the web address of the customer-service chat.
)",
     {{}, {}, 0},
     &RunSupport},
    {"projects",
     "list the projects of a panel",
     R"(Usage: jiema-cli projects --panel one [--channel N] [--key KEYWORD]
       jiema-cli projects --panel two [--key KEYWORD]

Searches the project catalogue (all projects when KEYWORD is empty) and prints index, name, price and
ids. The index is what "rent --project" takes.
)",
     {{kPanel, kChannel, kKey}, {}, 0},
     &RunProjects},
    {"countries",
     "list the countries of panel two",
     R"(Usage: jiema-cli countries [--key KEYWORD]

Searches panel two's countries and prints index, code and name. "rent --country" takes the code.
)",
     {{kKey}, {}, 0},
     &RunCountries},
    {"rent",
     "rent numbers and wait for their SMS",
     R"(Usage: jiema-cli rent --panel one [--channel N] --project INDEX [--key KEYWORD] [--count N]
                      [--yes] [--polls C] [--virtual] [--phone NUMBER]
       jiema-cli rent --panel two --project INDEX [--key KEYWORD] [--country CODE] [--count N]
                      [--yes] [--polls C]

Rents N numbers (default 1) for the project INDEX of "projects" (searched with the same --key) and
polls each every 3 seconds, up to C times (default 100), for its SMS. A number without SMS is
released. --phone rents that one number again (panel one); --virtual asks for virtual cards instead
of real ones; --country picks panel two's country (default: any). A count above 50 needs --yes, the
answer to the window's question "rent N numbers, go on?".
The number list is redrawn in place on a terminal, printed line by line otherwise, and printed as one
JSON object per row change with --json. Ctrl-C (or SIGTERM) releases every number of the list before
the program ends.
)",
     {{kPanel,
       kChannel,
       kProject,
       kKey,
       {"count", true, false},
       {"yes", false, false},
       {"polls", true, false},
       {"virtual", false, false},
       {"phone", true, false},
       {"country", true, false}},
      {},
      0},
     &RunRent},
    {"release",
     "release a rented number",
     R"(Usage: jiema-cli release PHONE --panel one [--channel N] --project INDEX [--key KEYWORD]
       jiema-cli release PHONE --panel two --project INDEX [--key KEYWORD]
       jiema-cli release --rented

Gives the number PHONE back to the service, for the project and channel it was rented for.
--rented gives back every number of the signed-in account that the journal believes still rented
('history --rented' lists them), each under its own platform and project, and prints each outcome.
)",
     {{{"panel", true, false}, kChannel, {"project", true, false}, kKey, {"rented", false, false}}, {}, 1},
     &RunRelease},
    {"blacklist",
     "blacklist a number",
     R"(Usage: jiema-cli blacklist PHONE --panel one [--channel N] --project INDEX [--key KEYWORD]
       jiema-cli blacklist PHONE --panel two --project INDEX [--key KEYWORD]

Blacklists the number PHONE for the project and channel it was rented for.
)",
     {{kPanel, kChannel, kProject, kKey}, {"PHONE"}, 0},
     &RunBlacklist},
    {"history",
     "list the numbers rented so far, newest first",
     R"(Usage: jiema-cli history [--since YYYY-MM-DD] [--phone PART] [--project PART] [--rented] [--csv]

Prints the rentals the journal kept (every number the client rented, on this machine, by this user):
time, account, panel, project, price, country, number, order id, polls, code, SMS text and what
became of it ("未释放": a clean exit left it rented, as panel two's numbers are at exit). --since
keeps the rentals from that day on, --phone and --project those whose number, or project name or id,
contain the text. --rented keeps what may still be rented at the service and no running client
polls: numbers left rented at exit or by a run that did not end, releases that met no reply or were
refused, rent requests that never had a reply ("租用请求无回复"). --csv prints CSV (UTF-8 with a byte-order mark) for spreadsheets; --json one object
per rental. It does not sign in.
)",
     {{{"since", true, false},
       {"phone", true, false},
       {"project", true, false},
       {"rented", false, false},
       {"csv", false, false}},
      {},
      0},
     &RunHistory},
};

}  // namespace

// The table lives until the program ends and is const, so callers may keep the reference or
// pointers into it.
const std::vector<Command>& Commands() {
  return kCommands;
}

// Names must match exactly, case included; there are no abbreviations. The pointer leads into the
// table, not to a copy, so the entry's syntax can be passed on by address.
const Command* FindCommand(std::string_view name) {
  for (const auto& command : kCommands) {
    if (command.name == name) {
      return &command;
    }
  }
  return nullptr;
}

// Puts the channel list and the common notes after the commands, so the text for no command in
// particular still explains what several of them share.
std::string Overview() {
  std::string text =
      "Usage: jiema-cli COMMAND [options]\n\n"
      "The jiema number-rental client for terminals and scripts. Commands:\n";
  for (const auto& command : kCommands) {
    std::string name(command.name);
    // Pads the name so the summaries line up: "login" gets seven spaces. resize also cuts, so a
    // name over 12 characters would lose its end, and one of exactly 12 would touch its summary.
    name.resize(12, ' ');
    text += "  " + name + std::string(command.summary) + "\n";
  }
  text += "\n\"jiema-cli COMMAND --help\" describes a command; \"jiema-cli --version\" prints the version.\n";
  text += std::string(kChannelHelp);
  text += std::string(kCommonHelp);
  text +=
      "The service and its links come from the settings file (JIEMA_SETTINGS, or jiema-settings.ini in the\n"
      "program's configuration folder).\n";
  return text;
}

// Builds the text from the entry's own help, the channel list if the command takes a channel, and
// the common notes last.
std::string CommandHelp(const Command& command) {
  std::string text(command.help);
  for (const auto& option : command.syntax.options) {
    // Looks at the syntax, not the command's name, so a command that gains kChannel gets the
    // channel list without a change here. The option is listed at most once per command, so the
    // list is added at most once.
    if (option.name == kChannel.name) {
      text += "\n" + std::string(kChannelHelp);
    }
  }
  return text + std::string(kCommonHelp);
}

}  // namespace jiema::cli
