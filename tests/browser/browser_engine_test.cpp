// The file list's filter and comparisons, and the favourite folders' line pairs.
#include "browser/folder_entries.h"
#include "browser/folder_favourites.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace quintex;

TEST(FilterAdmits, WholeLowerCaseExtensionsOnlyAndStarDotStarAdmitsAll) {
  struct Case {
    const char* filter;
    const char* name;
    bool admitted;
  } cases[] = {
      {"*.jpg,*.gif,", "a.jpg", true},
      {"*.jpg,*.gif,", "b.GIF", true},      // the entry's extension is lower-cased
      {"*.jpg,*.gif,", "c.jpeg", false},    // whole extensions only
      {"*.jpg,*.gif,", "pictures", false},  // no extension: only under *.*
      {"*.jpg,*.gif,", "x.jpg.bak", false}, // from the last dot
      {"*.jpg,*.gif,", "archive.tar.gif", true},
      {"*.jpg,*.gif,", ".gif", true}, // a hidden file whose name is all extension
      {"*.html,", "page.htm", false},
      {"*.txt, *.ini,", "setup.ini", true}, // a blank after the comma does no harm
      {"*.TXT,", "a.txt", false},           // patterns are expected in lower case
      {"*.*,", "noext", true},
      {"*.zip,*.*,", "folder", true}, // "*.*" anywhere
      {"*.*,", "", true},
      {"*.jpg,", "a.", false}, // "." + "," is not in the filter
  };
  for (const Case& c : cases)
    EXPECT_EQ(filterAdmits(c.filter, c.name), c.admitted) << c.filter << " " << c.name;
}

namespace {

FolderEntry file(const char* name, std::uint64_t size = 0, std::int64_t mtime = 0,
                 bool dir = false) {
  FolderEntry e;
  e.name = name;
  e.size = size;
  e.mtime = mtime;
  e.isDir = dir;
  return e;
}

std::vector<std::string> names(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

} // namespace

TEST(SortEntries, EachColumnAscendingAndReversed) {
  const std::vector<FolderEntry> entries = {file("beta.TXT", 300, 30), file("Alpha.zip", 10, 20),
                                            file("gamma", 0, 40, true), file("_under.c", 2000, 10),
                                            file("Zulu.Bmp", 50, 50)};
  struct Case {
    int column;
    std::vector<std::string> ascending;
  } cases[] = {
      // Only A-Z are folded, to lower case: "_" (0x5F) comes before the letters.
      {SortByName, {"_under.c", "Alpha.zip", "beta.TXT", "gamma", "Zulu.Bmp"}},
      // Folders are not set apart: the folder's size 0 puts it first.
      {SortBySize, {"gamma", "Alpha.zip", "Zulu.Bmp", "beta.TXT", "_under.c"}},
      // No extension sorts first; ".Bmp", ".c", ".TXT", ".zip" folded.
      {SortByType, {"gamma", "Zulu.Bmp", "_under.c", "beta.TXT", "Alpha.zip"}},
      {SortByDate, {"_under.c", "Alpha.zip", "beta.TXT", "gamma", "Zulu.Bmp"}},
  };
  for (const Case& c : cases) {
    auto up = entries;
    sortEntries(up, c.column, true);
    EXPECT_EQ(names(up), c.ascending) << c.column;
    auto down = entries;
    sortEntries(down, c.column, false);
    auto reversed = c.ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(names(down), reversed) << c.column;
    // The same order through indexes, the entries left in place.
    std::vector<std::uint32_t> rows = {0, 1, 2, 3, 4};
    sortRows(entries, rows, c.column, true);
    std::vector<std::string> byRow;
    for (auto r : rows) byRow.push_back(entries[r].name);
    EXPECT_EQ(byRow, c.ascending) << c.column;
  }
  // Another column leaves the order as it is.
  auto same = entries;
  sortEntries(same, 7, true);
  EXPECT_EQ(names(same), names(entries));
}

TEST(SortEntries, ComparesNonAsciiBytesUnfolded) {
  EXPECT_EQ(compareFolded("ABC", "abc"), 0);
  EXPECT_LT(compareFolded("ab", "abc"), 0);
  EXPECT_GT(compareFolded("\xC3\x84", "z"), 0);        // "Ä" (UTF-8) after z
  EXPECT_NE(compareFolded("\xC3\x84", "\xC3\xA4"), 0); // Ä and ä differ: only A-Z fold
}

TEST(ReadFolder, OneRecordPerEntryWithSizeDateAndKindHiddenIncluded) {
  test::TempDir dir;
  dir.write("a.txt", "12345");
  dir.write(".hidden", "");
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
  auto entries = readFolder(dir.path().string());
  sortEntries(entries, SortByName, true);
  ASSERT_EQ(names(entries), (std::vector<std::string>{".hidden", "a.txt", "dangling", "sub"}));
  EXPECT_EQ(entries[1].size, 5u);
  EXPECT_FALSE(entries[1].isDir);
  EXPECT_TRUE(entries[3].isDir);
  EXPECT_EQ(entries[3].size, 0u);
  EXPECT_EQ(entries[2].size, 0u); // a dangling link is a file of size 0
  const auto stamp = std::filesystem::last_write_time(dir.path() / "a.txt");
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::file_clock::to_sys(stamp).time_since_epoch())
                        .count();
  EXPECT_EQ(entries[1].mtime, secs);
  EXPECT_TRUE(readFolder((dir.path() / "nothing").string()).empty());
}

TEST(FolderFavourites, CaptionsAndLinePairEdits) {
  std::vector<std::string> lines = {"Music", "/data/Mp3/", "Work", "/srv/work", "Pics", "/p/"};
  const auto entries = favouriteEntries(lines);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(favouriteMenuCaption(entries[0]), "Music-/data/Mp3/");
  EXPECT_EQ(favouriteListCaption(0, entries[0]), "1:Music");

  EXPECT_TRUE(removeFavourite(lines, 1));
  EXPECT_EQ(lines, (std::vector<std::string>{"Music", "/data/Mp3/", "Pics", "/p/"}));
  EXPECT_FALSE(removeFavourite(lines, 2));
  EXPECT_TRUE(renameFavourite(lines, 1, "Photos"));
  EXPECT_FALSE(renameFavourite(lines, 2, "x"));
  EXPECT_EQ(lines[2], "Photos");

  // An unpaired last line would shift every later pair: it goes before the new entry.
  lines.push_back("orphan");
  EXPECT_EQ(favouriteEntries(lines).size(), 2u);
  appendFavourite(lines, "New", "/new/");
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Music", "/data/Mp3/", "Photos", "/p/", "New", "/new/"}));
}

TEST(FolderFavourites, MissingFileIsEmptyAndTheFirstWriteCreatesItsFolder) {
  test::TempDir dir;
  const std::string file = (dir.path() / "ffolders" / "folders.txt").string();
  EXPECT_TRUE(readFolderList(file).empty());
  writeFolderList(file, {"Home", "/home/"});
  EXPECT_EQ(test::readFile(file), "Home\r\n/home/\r\n");
  EXPECT_EQ(readFolderList(file), (std::vector<std::string>{"Home", "/home/"}));
}
