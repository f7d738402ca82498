// Lists a folder the way the file list does (one readdir, one statx per entry, the filter,
// the name sort) and prints the entry count and the first and last names: a whole command to
// time beside `ls -l` with hyperfine.
#include "browser/folder_entries.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: folder_list_once FOLDER [FILTER] [COLUMN]\n");
    return 2;
  }
  const std::string filter = argc > 2 ? argv[2] : "*.*,";
  const int column = argc > 3 ? std::stoi(argv[3]) : quintex::SortByName;
  auto entries = quintex::readFolder(argv[1]);
  std::erase_if(entries, [&](const quintex::FolderEntry& e) {
    return !quintex::filterAdmits(filter, e.name);
  });
  quintex::sortEntries(entries, column, true);
  std::printf("%zu\n", entries.size());
  if (!entries.empty())
    std::printf("%s\n%s\n", entries.front().name.c_str(), entries.back().name.c_str());
  return 0;
}
