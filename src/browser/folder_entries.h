#pragma once
// The entries of one folder as the file list shows them: one readdir and one statx per entry,
// hidden entries included, "." and ".." left out; the list's extension filter and its column
// comparisons.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quintex {

struct FolderEntry {
  std::string name; // as on disk (a "\" is an ordinary character here)
  bool isDir = false;
  std::uint64_t size = 0; // bytes; 0 for folders
  std::int64_t mtime = 0; // seconds since 1970 (UTC)

  // From the last dot of the name, dot included; empty when the name has none.
  std::string_view extension() const {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
  }
};

// Entries in the order the file system returns them; empty when the folder cannot be read.
std::vector<FolderEntry> readFolder(const std::string& folder);

// The extension filter of the file list: `filter` is the active pattern followed by ","
// ("*.*," at first). An entry is admitted when the filter holds "*.*" anywhere, or when it
// holds the entry's lower-cased extension (from the last dot, dot included) followed by ","
// and that extension is not empty.
bool filterAdmits(const std::string& filter, const std::string& name);

// The file list's sort columns.
enum SortColumn { SortByName = 0, SortBySize = 1, SortByType = 2, SortByDate = 3 };

// Byte-wise comparison with only the letters A-Z folded to lower case (<0, 0, >0).
int compareFolded(std::string_view a, std::string_view b);

// Sorts by one column, smaller first when `ascending`, else reversed: names and lower-cased
// extensions with A-Z folded, sizes in bytes, modification seconds. Folders are not set apart.
// Entries that compare equal keep no defined order. Any other column leaves the order as it is.
void sortEntries(std::vector<FolderEntry>& entries, int column, bool ascending);
// The same order for `rows`, indexes into `entries`; `entries` stays as it is.
void sortRows(const std::vector<FolderEntry>& entries, std::vector<std::uint32_t>& rows, int column,
              bool ascending);

} // namespace quintex
