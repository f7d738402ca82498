#include "commands.h"

#include "cli/cmd_hexdump.h"
#include "cli/cmd_pe.h"

#include <vector>

namespace quintex::cli {

std::span<const Command> commands() {
  // One row per subcommand; the engines add theirs here.
  static const std::vector<Command> table = {
      {"hexdump", "SRC DST", "hex dump of SRC (16 bytes a line, CR LF) into DST; DST - is standard output", runHexDump},
      {"pe", "FILE", "report of a Windows executable's headers, sections, exports and imports", runPeReport},
  };
  return table;
}

} // namespace quintex::cli
