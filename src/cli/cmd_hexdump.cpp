#include "cli/output.h"
#include "viewers/hex_dump.h"

#include <cstdio>
#include <span>
#include <string>
#include <unistd.h>

namespace quintex::cli {

// quintex-tool hexdump SRC DST: the hex dump of SRC written to DST ("-": standard output).
int runHexDump(std::span<char*> args) {
  if (args.size() != 2) {
    std::fputs("usage: quintex-tool hexdump SRC DST\n", stderr);
    return kUsage;
  }
  const std::string src = args[0], dst = args[1];
  const viewers::HexDumpResult r = dst == "-" ? viewers::WriteHexDumpToFd(src, STDOUT_FILENO, "-")
                                              : viewers::WriteHexDump(src, dst);
  switch (r.status) {
  case viewers::HexDumpStatus::Ok:
    return kOk;
  case viewers::HexDumpStatus::SourceNotOpened:
    std::fputs("Failed to open this file!\n", stderr);
    break;
  case viewers::HexDumpStatus::Failed:
    std::fprintf(stderr, "%s\n", r.message.c_str());
    break;
  }
  return kFailed;
}

} // namespace quintex::cli
