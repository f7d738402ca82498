#include "commands.h"

#include <vector>

namespace quintex::cli {

std::span<const Command> commands() {
  // One row per subcommand; the engines add theirs here.
  static const std::vector<Command> table = {
  };
  return table;
}

} // namespace quintex::cli
