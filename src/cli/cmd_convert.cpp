#include "cli/output.h"
#include "tools/convert/number_convert.h"

#include <cstdio>
#include <span>
#include <string>

namespace quintex::cli {

// quintex-tool convert FROM TO TEXT: TEXT read in base FROM, written in base TO. TEXT is the last
// argument taken as it is, even when it starts with "-".
int runConvert(std::span<char*> args) {
  const auto usage = [] {
    std::fputs("usage: quintex-tool convert FROM TO TEXT (bases 2, 8, 10, 16)\n", stderr);
    return kUsage;
  };
  if (args.size() != 3) return usage();
  const auto from = tools::parseBaseName(args[0]);
  const auto to = tools::parseBaseName(args[1]);
  if (!from || !to) return usage();
  const std::string result = tools::formatNumber(tools::parseNumber(args[2], *from), *to);
  std::printf("%s\n", result.c_str());
  return kOk;
}

} // namespace quintex::cli
