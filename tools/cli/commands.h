#pragma once

#include <string_view>
#include <vector>

#include "arguments.h"

namespace jiema::cli {

// One subcommand: its syntax, its help and the routine that runs it (returns the exit code).
struct Command {
  std::string_view name;
  std::string_view summary;  // one line for the overview
  std::string_view help;     // the whole "--help" text of the command
  CommandSyntax syntax;
  int (*run)(const ParsedCommand& command);
};

const std::vector<Command>& Commands();
const Command* FindCommand(std::string_view name);
// The overview printed by "jiema-cli --help".
std::string Overview();
// The "--help" text of one command.
std::string CommandHelp(const Command& command);

// The routines (account_commands.cpp, catalogue_commands.cpp, rent_command.cpp, number_commands.cpp).
int RunLogin(const ParsedCommand& command);
int RunBalance(const ParsedCommand& command);
int RunRecharge(const ParsedCommand& command);
int RunRegister(const ParsedCommand& command);
int RunShop(const ParsedCommand& command);
int RunSupport(const ParsedCommand& command);
int RunProjects(const ParsedCommand& command);
int RunCountries(const ParsedCommand& command);
int RunRent(const ParsedCommand& command);
int RunRelease(const ParsedCommand& command);
// release --rented: what the journal believes still rented, each number under its own platform and project.
int RunReleaseRented(const ParsedCommand& command);
int RunBlacklist(const ParsedCommand& command);
int RunHistory(const ParsedCommand& command);  // history_command.cpp

}  // namespace jiema::cli
