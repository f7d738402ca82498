// The file name manager's rules without the dialog: name parts, the filter patterns, and the
// rename that never replaces a file.
#include "support/temp_dir.h"
#include "tools/rename/rename_rules.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quintex::tools;
using quintex::test::readFile;
using quintex::test::TempDir;

namespace {

TEST(RenameRules, NameParts) {
  struct {
    const char* name;
    const char* main;
    const char* extension;
  } cases[] = {
      {"archive.tar.gz", "archive.tar", ".gz"},
      {"README", "README", ""},
      {".bashrc", ".bashrc", ""},
      {".bashrc.old", ".bashrc", ".old"},
      {"a.", "a", "."},
      {"..x", ".", ".x"},
  };
  for (const auto& c : cases) {
    const NameParts p = splitName(c.name);
    EXPECT_EQ(p.main, c.main) << c.name;
    EXPECT_EQ(p.extension, c.extension) << c.name;
  }
}

TEST(RenameRules, FilterPatterns) {
  struct {
    const char* name;
    const char* patterns;
    bool match;
  } cases[] = {
      {"noext", "*.*", true},
      {".hidden", "*.*", true},
      {"x.HTML", "*.htm;*.html", true},
      {"x.Htm", "*.htm;*.html", true},
      {"x.htmx", "*.htm;*.html", false},
      {"a.txt", "*.asp", false},
      {"a.asp", "*.asp", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchesFilter(c.name, c.patterns), c.match) << c.name << " " << c.patterns;
}

TEST(RenameRules, RenameNeverReplaces) {
  TempDir dir;
  const std::string folder = dir.path().string();
  dir.write("a.txt", "a");
  dir.write("b.txt", "b");
  EXPECT_EQ(renameWithoutReplacing(folder, "a.txt", "b.txt"), RenameOutcome::Failed);
  EXPECT_EQ(readFile(dir.file("b.txt")), "b");
  EXPECT_EQ(renameWithoutReplacing(folder, "a.txt", "a.txt"), RenameOutcome::Unchanged);
  for (const char* bad : {"x/y", "", ".", ".."})
    EXPECT_EQ(renameWithoutReplacing(folder, "a.txt", bad), RenameOutcome::Failed) << bad;
  EXPECT_EQ(renameWithoutReplacing(folder, "gone.txt", "c.txt"), RenameOutcome::Failed);
  EXPECT_EQ(renameWithoutReplacing(folder + "/", "a.txt", "A.TXT"), RenameOutcome::Renamed);
  EXPECT_EQ(readFile(dir.file("A.TXT")), "a");

  // Two names of one file on a file system that keeps case: the target looks like the file
  // itself (as a case-only change does where case is ignored), but the second name is a name
  // of its own and stays; the file goes back to its old name.
  ASSERT_EQ(::link(dir.file("b.txt").c_str(), dir.file("B.txt").c_str()), 0);
  EXPECT_EQ(renameWithoutReplacing(folder, "b.txt", "B.txt"), RenameOutcome::Failed);
  struct stat sb {
  }, sB{};
  ASSERT_EQ(::stat(dir.file("b.txt").c_str(), &sb), 0);
  ASSERT_EQ(::stat(dir.file("B.txt").c_str(), &sB), 0);
  EXPECT_EQ(sb.st_ino, sB.st_ino);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3); // A.TXT, b.txt, B.txt: no temporary name left behind
}

} // namespace
