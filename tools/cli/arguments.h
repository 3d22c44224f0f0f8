#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace jiema::cli {

// One option a command accepts: "--name VALUE" (also "--name=VALUE") or the flag "--name".
struct OptionSpec {
  std::string_view name;  // without the dashes
  bool takesValue;
  bool required;
};

// What a command accepts besides the options every command takes (--json, --help).
struct CommandSyntax {
  std::vector<OptionSpec> options;
  std::vector<std::string_view> positionals;  // names of the required positional arguments, in order
  int optionalPositionals = 0;                // further positional arguments that may follow
};

// A command line as parsed: the command, its positional arguments, the options given.
struct ParsedCommand {
  std::string command;
  std::vector<std::string> positionals;
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> flags;
  bool help = false;
  bool json = false;

  bool Has(std::string_view option) const { return values.contains(option) || flags.contains(option); }
  std::string Value(std::string_view option) const;
};

// Splits the arguments: options may stand before or after the command; "--" ends the options.
// `syntaxOf` gives the syntax of a command name, nullptr for an unknown command. On an error the
// result is empty and `error` says what is wrong. With --help nothing is checked beyond the command.
std::optional<ParsedCommand> ParseCommandLine(const std::vector<std::string>& args,
                                              const CommandSyntax* (*syntaxOf)(std::string_view),
                                              std::string& error);

// A whole decimal number within [low, high]; nothing for any other text.
std::optional<int> WholeNumber(std::string_view text, int low, int high);

}  // namespace jiema::cli
