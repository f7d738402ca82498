#pragma once
// The entries of one folder as the file list shows them: one readdir and one statx per entry,
// hidden entries included, "." and ".." left out.
#include <cstdint>
#include <string>
#include <vector>

namespace quintex {

struct FolderEntry {
  std::string name;          // as on disk (a "\" is an ordinary character here)
  bool isDir = false;
  std::uint64_t size = 0;    // bytes; 0 for folders
  std::int64_t mtime = 0;    // seconds since 1970 (UTC)
};

// Entries in the order the file system returns them; empty when the folder cannot be read.
std::vector<FolderEntry> readFolder(const std::string& folder);

// The extension filter of the file list: `filter` is the active pattern followed by ","
// ("*.*," at first). An entry is admitted when the filter holds "*.*" anywhere, or when it
// holds the entry's lower-cased extension (from the last dot, dot included) followed by ","
// and that extension is not empty.
bool filterAdmits(const std::string& filter, const std::string& name);

} // namespace quintex
