#include "commands.h"

#include <vector>

namespace quintex::cli {

int runText(std::span<char*> args);

std::span<const Command> commands() {
  // One row per subcommand; the engines add theirs here.
  static const std::vector<Command> table = {
      {"text", "[--utf8] FILE", "the text the text view shows for FILE, in UTF-8", runText},
  };
  return table;
}

} // namespace quintex::cli
