// Copying one found file: contents, mode and times kept, nothing half written, no-replace
// without overwriting, links replaced rather than written through, the source never onto itself.
#include "support/temp_dir.h"
#include "tools/search/file_copy.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace quintex::search;
using quintex::test::readFile;
using quintex::test::TempDir;
namespace fs = std::filesystem;

namespace {
struct stat statOf(const std::string& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st;
}
std::size_t entriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}
} // namespace

TEST(CopyFoundFile, KeepsContentsModeAndTimeToTheNanosecond) {
  TempDir dir;
  std::string big(3 * 1024 * 1024 + 17, 'q');
  big[12345] = '\0';
  const std::string src = dir.write("a.bin", big);
  ASSERT_EQ(::chmod(src.c_str(), 0640), 0);
  const timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  fs::create_directory(dir.path() / "out");
  const std::string dest = dir.file("out/a.bin");
  int blocks = 0;
  ASSERT_TRUE(copyFoundFile(src, dest, false, [&] { ++blocks; }));
  EXPECT_EQ(readFile(dest), big);
  const struct stat st = statOf(dest);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  EXPECT_GE(blocks, 3); // the window had its events between blocks
  EXPECT_EQ(entriesIn(dir.path() / "out"), 1u);
}

TEST(CopyFoundFile, ExistingDestinations) {
  TempDir dir;
  const std::string src = dir.write("a.txt", "new");
  fs::create_directory(dir.path() / "out");
  const std::string dest = dir.write("out/a.txt", "old");
  EXPECT_FALSE(copyFoundFile(src, dest, false)); // Skip
  EXPECT_EQ(readFile(dest), "old");
  EXPECT_TRUE(copyFoundFile(src, dest, true)); // OverWrite
  EXPECT_EQ(readFile(dest), "new");

  // A link in the destination's place is replaced, its target untouched.
  const std::string victim = dir.write("victim.txt", "keep me");
  const std::string link = dir.file("out/b.txt");
  fs::create_symlink(victim, link);
  const std::string srcB = dir.write("b.txt", "copied");
  EXPECT_TRUE(copyFoundFile(srcB, link, true));
  EXPECT_EQ(readFile(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(readFile(link), "copied");

  // The source itself: FAILED and untouched, also when overwriting.
  EXPECT_FALSE(copyFoundFile(src, src, true));
  EXPECT_EQ(readFile(src), "new");
  // A folder in the destination's place, a missing source, a FIFO as source: nothing left.
  fs::create_directory(dir.path() / "out" / "c.txt");
  const std::string srcC = dir.write("c.txt", "c");
  EXPECT_FALSE(copyFoundFile(srcC, dir.file("out/c.txt"), true));
  EXPECT_FALSE(copyFoundFile(dir.file("gone.txt"), dir.file("out/gone.txt"), true));
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(copyFoundFile(dir.file("pipe"), dir.file("out/pipe"), true));
  EXPECT_EQ(entriesIn(dir.path() / "out"), 3u); // a.txt, b.txt, the folder c.txt
}

TEST(CopyFoundFile, NamesAndTheDestinationFolder) {
  EXPECT_EQ(fileNameOf("/a/b:c\\d.txt"), "b:c\\d.txt");
  TempDir dir;
  EXPECT_TRUE(makeDestFolder(dir.file("New Folder1/")));
  EXPECT_TRUE(fs::is_directory(dir.path() / "New Folder1"));
  EXPECT_TRUE(makeDestFolder(dir.file("New Folder1"))); // exists already
  EXPECT_FALSE(makeDestFolder(dir.file("no/such/")));   // only the last level is made
  EXPECT_FALSE(fs::exists(dir.path() / "no"));
  dir.write("file", "x");
  EXPECT_FALSE(makeDestFolder(dir.file("file/")));
}
