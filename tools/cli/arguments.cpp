/*
 * Turns a raw argument list into a ParsedCommand in one pass, then checks the result against the
 * command's syntax. The pass sorts the arguments into the command, its positionals, the help and
 * json switches and a list of pending options, because an option may stand before the command that
 * defines it. After the pass come the checks: the pending options, the required options, then the
 * number of positionals. The first problem fills `error` and ends the parse with nullopt.
 * WholeNumber stands apart and converts the text of one option value.
 */
#include "arguments.h"

#include <charconv>

namespace jiema::cli {
namespace {

// The result points into `syntax.options`, so it is good only while that vector lives unchanged.
const OptionSpec* FindOption(const CommandSyntax& syntax, std::string_view name) {
  for (const auto& option : syntax.options) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

// An absent option, a flag and "--key=" all give the empty string; Has tells an absent option from
// the other two.
std::string ParsedCommand::Value(std::string_view option) const {
  const auto found = values.find(option);
  return found == values.end() ? std::string() : found->second;
}

std::optional<ParsedCommand> ParseCommandLine(const std::vector<std::string>& args,
                                              const CommandSyntax* (*syntaxOf)(std::string_view),
                                              std::string& error) {
  ParsedCommand parsed;
  const CommandSyntax* syntax = nullptr;
  // Options that appear before the command are checked once the command is known.
  std::vector<std::pair<std::string, std::optional<std::string>>> pending;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first "--" is dropped. A second one falls through and counts as the command or a
    // positional.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" and anything like "-5" are plain arguments, so a negative number can be a
    // positional.
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-' &&
        !(arg.size() > 1 && arg[1] >= '0' && arg[1] <= '9')) {
      if (arg == "-h" || arg == "--help") {
        parsed.help = true;
        continue;
      }
      if (arg.rfind("--", 0) != 0) {
        error = "unknown option '" + arg + "'";
        return std::nullopt;
      }
      std::string name = arg.substr(2);
      std::optional<std::string> value;
      // The split is at the first '=', so "--key=a=b" gives the name "key" and the value "a=b".
      // "--key=" gives an empty value, which still counts as a value. The value is copied out
      // before resize cuts it off the name.
      if (const auto equals = name.find('='); equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      }
      if (name == "json") {
        parsed.json = true;
        continue;
      }
      // The value of an option that takes one is the next argument; which options take one is known
      // only from the command, so a value-taking option before the command must use "=" or follow it.
      if (syntax != nullptr && !value) {
        const OptionSpec* spec = FindOption(*syntax, name);
        if (spec != nullptr && spec->takesValue) {
          if (i + 1 >= args.size()) {
            error = "option --" + name + " needs a value";
            return std::nullopt;
          }
          // The next argument is taken whatever it looks like: in "projects --key --json" the
          // keyword is "--json". Advancing `i` keeps it from being parsed a second time.
          value = args[++i];
        }
      }
      pending.emplace_back(name, value);
      continue;
    }
    if (syntax == nullptr) {
      parsed.command = arg;
      syntax = syntaxOf(arg);
      if (syntax == nullptr) {
        error = "unknown command '" + arg + "'";
        return std::nullopt;
      }
      continue;
    }
    parsed.positionals.push_back(arg);
  }
  // Help without a command succeeds with `command` empty, which is how a caller can tell general
  // help from a command's help.
  if (syntax == nullptr) {
    if (!parsed.help) {
      error = "no command given";
      return std::nullopt;
    }
    return parsed;
  }
  if (parsed.help) {
    return parsed;
  }
  for (auto& [name, value] : pending) {
    const OptionSpec* spec = FindOption(*syntax, name);
    if (spec == nullptr) {
      error = "unknown option --" + name + " for '" + parsed.command + "'";
      return std::nullopt;
    }
    // Both mismatches end here: "--yes=1" gives a flag a value, and "--key projects" leaves the
    // key without one, since the option came before the command was known.
    if (spec->takesValue != value.has_value()) {
      error =
          spec->takesValue ? "option --" + name + " needs a value" : "option --" + name + " takes no value";
      return std::nullopt;
    }
    // Has to come before the insertion below, because emplace would silently keep the first value.
    if (parsed.Has(name)) {
      error = "option --" + name + " given twice";
      return std::nullopt;
    }
    if (value) {
      parsed.values.emplace(name, *value);
    } else {
      parsed.flags.insert(name);
    }
  }
  for (const auto& option : syntax->options) {
    if (option.required && !parsed.Has(option.name)) {
      error = "option --" + std::string(option.name) + " is required";
      return std::nullopt;
    }
  }
  const std::size_t need = syntax->positionals.size();
  if (parsed.positionals.size() < need) {
    // The number given is also the index of the first missing name: with two needed and one given,
    // positionals[1] is reported.
    error = "missing " + std::string(syntax->positionals[parsed.positionals.size()]);
    return std::nullopt;
  }
  if (parsed.positionals.size() > need + static_cast<std::size_t>(syntax->optionalPositionals)) {
    error = "unexpected argument '" + parsed.positionals.back() + "'";
    return std::nullopt;
  }
  return parsed;
}

// from_chars takes no leading space and no '+', and reports a number too large for int as a
// problem. "12x" stops at the 'x', short of `end`, and is refused; "007" gives 7.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value);
  if (text.empty() || problem != std::errc() || stop != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

}  // namespace jiema::cli
