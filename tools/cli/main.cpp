// jiema-cli: the jiema client for terminals, scripts and machines without a display.
#include <string>

#include "commands.h"
#include "output.h"
#include "platform/console.h"
#include "platform/process_control.h"
#include "product_version.h"

namespace {

const jiema::cli::CommandSyntax* SyntaxOf(std::string_view name) {
  const jiema::cli::Command* command = jiema::cli::FindCommand(name);
  return command == nullptr ? nullptr : &command->syntax;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace jiema::cli;
  jiema::KeepSecretsOutOfDumps();  // before any password or token is in memory
  jiema::PrepareConsoleOutput();
  const std::vector<std::string> args = jiema::Utf8Arguments(argc, argv);
  if (args.size() == 1 && args[0] == "--version") {
    WriteOut("jiema-cli " + std::string(jiema::kProductVersion) + "\n");
    return 0;
  }
  std::string error;
  const auto parsed = ParseCommandLine(args, &SyntaxOf, error);
  if (!parsed) {
    ErrorLine(error);
    WriteErr("Try 'jiema-cli --help'.\n");
    return 1;
  }
  const Command* command = FindCommand(parsed->command);
  if (command == nullptr) {
    WriteOut(Overview());
    return 0;
  }
  if (parsed->help) {
    WriteOut(CommandHelp(*command));
    return 0;
  }
  return command->run(*parsed);
}
