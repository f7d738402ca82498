#include "cli/output.h"

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace quintex::cli {

// quintex-tool probe FILE: runs quintex-probe from the tool's own folder, which alone loads the
// media player.
int runProbe(std::span<char*> args) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string probe = (exe.parent_path() / "quintex-probe").string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(probe.c_str()));
  for (char* a : args) argv.push_back(a);
  argv.push_back(nullptr);
  if (!ec) ::execv(probe.c_str(), argv.data());
  printError(1, "Failed to play this file!", args.empty() ? "" : args[0],
             "quintex-probe cannot be run");
  return kFailed;
}

} // namespace quintex::cli
