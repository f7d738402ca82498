// quintex-tool search [--name] [--body] [--case] [--or] [--no-subdirs] [--type EXT]... FOLDER
// [KEYWORD]...: the files the search dialog finds, one "<path><TAB><size>" line each, as found.
#include "cli/commands.h"
#include "cli/output.h"
#include "tools/search/file_search.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quintex::cli {

namespace {
int usage() {
  std::fputs(
      "usage: quintex-tool search [--name] [--body] [--case] [--or] [--no-subdirs] "
      "[--type EXT]... FOLDER [KEYWORD]...\n",
      stderr);
  return kUsage;
}
} // namespace

int runSearch(std::span<char*> args) {
  bool name = false, body = false, caseSensitive = false, orLogic = false, subdirs = true;
  std::vector<std::string> types, positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (!optionsEnded && a.starts_with("--")) {
      if (a == "--")
        optionsEnded = true;
      else if (a == "--name")
        name = true;
      else if (a == "--body")
        body = true;
      else if (a == "--case")
        caseSensitive = true;
      else if (a == "--or")
        orLogic = true;
      else if (a == "--no-subdirs")
        subdirs = false;
      else if (a == "--type" && i + 1 < args.size())
        types.emplace_back(args[++i]);
      else
        return usage();
    } else {
      positional.emplace_back(a);
    }
  }
  if (positional.empty() || positional.size() > 6 || types.size() > 5) return usage();
  if (!name && !body) name = true; // the dialog's default
  std::array<std::string, 5> keywords, fileTypes;
  for (std::size_t i = 1; i < positional.size(); ++i) keywords[i - 1] = positional[i];
  for (std::size_t i = 0; i < types.size(); ++i) fileTypes[i] = types[i];
  const search::SearchInfo info =
      search::makeSearchInfo(name, body, caseSensitive, orLogic ? 1 : 0, keywords, fileTypes);

  std::string folder = positional[0];
  if (folder.empty() || folder.back() != '/') folder += '/';

  search::FileSearch walk;
  std::string line;
  walk.OnFound = [&](const search::FoundFile& f) {
    line.assign(escapeField(f.path)).append("\t").append(std::to_string(f.size)).append("\n");
    std::fwrite(line.data(), 1, line.size(), stdout);
  };
  // Lines go out as they are found, a batch at a time.
  walk.OnPump = [] { std::fflush(stdout); };
  const auto result = walk.run(folder, subdirs, info);
  std::fflush(stdout);
  if (result == search::FileSearch::Result::NotListed) {
    printError(walk.listError(), "Cannot list the folder", folder, std::strerror(walk.listError()));
    return kFailed;
  }
  return kOk;
}

} // namespace quintex::cli
