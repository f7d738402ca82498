#include "cli/output.h"
#include "platform/safe_file.h"
#include "viewers/pe_report.h"

#include <cstdio>
#include <span>
#include <string>

namespace quintex::cli {

// quintex-tool pe FILE: the PE report of FILE, one line per report line.
int runPeReport(std::span<char*> args) {
  if (args.size() != 1) {
    std::fputs("usage: quintex-tool pe FILE\n", stderr);
    return kUsage;
  }
  if (isSpecialFile(args[0])) {
    std::fprintf(stderr, "%s\n", notRegularFileMessage(args[0]).c_str());
    return kFailed;
  }
  // Names from the file are values of TAB-separated lines: a TAB or line end inside one must
  // not split the line.
  const auto report = viewers::BuildPeReport(std::string(args[0]), escapeField);
  std::string out;
  for (const auto& line : report) {
    out += line;
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (std::fflush(stdout) != 0) return kFailed;
  return viewers::isPeReportFailure(report) ? kFailed : kOk;
}

} // namespace quintex::cli
