// quintex-tool: the engines of Quintex on the command line.
#include "commands.h"
#include "output.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace quintex::cli;

namespace {

void printUsage(std::FILE* to) {
  std::string text = "usage: quintex-tool <command> [arguments]\n       quintex-tool --version\n";
  if (!commands().empty()) text += "commands:\n";
  for (const auto& c : commands()) {
    text += "  " + std::string(c.name) + " " + std::string(c.usage) + "\n      " +
            std::string(c.summary) + "\n";
  }
  std::fputs(text.c_str(), to);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return kUsage;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h") {
    printUsage(stdout);
    return kOk;
  }
  if (name == "--version") {
    std::puts("quintex-tool 3.7");
    return kOk;
  }
  for (const auto& c : commands()) {
    if (c.name == name) return c.run(std::span<char*>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "quintex-tool: unknown command \"%s\"\n", argv[1]);
  printUsage(stderr);
  return kUsage;
}
