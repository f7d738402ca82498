#pragma once
// The subcommands of quintex-tool. A subcommand is one function plus one row of kCommands
// (commands.cpp).
#include <span>
#include <string_view>

namespace quintex::cli {

using CommandFn = int (*)(std::span<char*> args); // args after the subcommand's name

struct Command {
  std::string_view name;
  std::string_view usage; // arguments, shown after "quintex-tool <name> "
  std::string_view summary;
  CommandFn run;
};

std::span<const Command> commands();

} // namespace quintex::cli
