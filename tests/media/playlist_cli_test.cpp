// quintex-tool playlist over a private data folder.
#include "platform/line_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quintex;

namespace {

// Each test gets an empty data folder, and the commands within a test build on the files left
// there by the ones before.
class PlaylistCli : public ::testing::Test {
protected:
  // The environment variable is set for each run, which keeps the tool away from the user's own
  // lists. `args` goes to the shell as it stands, so a name with spaces or an ampersand needs its
  // own quotes.
  std::string tool(const std::string& args, int* status, std::string* err = nullptr) {
    const std::string errFile = dir.file("stderr.txt");
    std::string out =
        test::runCommand("QUINTEX_DATA_DIR='" + dir.path().string() + "' '" + test::toolPath() +
                             "' playlist " + args + " 2>'" + errFile + "'",
                         status);
    if (err) *err = test::readFile(errFile);
    return out;
  }
  test::TempDir dir;
};

TEST_F(PlaylistCli, CreateAddImportShowDropRemove) {
  int rc = -1;
  // There is no index file yet, which means no lists and not an error.
  EXPECT_EQ(tool("list", &rc), "");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(tool("create Rock", &rc), "1\n");
  EXPECT_EQ(tool("create 'Jazz & Blues'", &rc), "2\n");
  EXPECT_EQ(tool("list", &rc), "1\t1\tRock\n2\t2\tJazz & Blues\n");
  EXPECT_EQ(test::readFile(dir.file("mlist/lindex.txt")), "Rock\r\n1\r\nJazz & Blues\r\n2\r\n");

  dir.write("list.m3u", "#EXTM3U\n#EXTINF:1,a\n/m/a.mp3\n#EXTINF:1,b\nb.mp3\n");
  // Lines starting with # are not entries, so 2 is the number added. The relative b.mp3 is
  // resolved against the folder of the m3u file.
  EXPECT_EQ(tool("import 2 '" + dir.file("list.m3u") + "'", &rc), "2\n");
  EXPECT_EQ(tool("add 2 /m/c.wav /m/d.mid", &rc), "");
  EXPECT_EQ(tool("show 2", &rc), "/m/a.mp3\n" + dir.file("b.mp3") + "\n/m/c.wav\n/m/d.mid\n");
  // Removes entries 2 and 4 of list 2, counted from 1 in the order before the command. Counted
  // again after the first removal, only three would be left and 4 would match nothing.
  EXPECT_EQ(tool("drop 2 2 4", &rc), "");
  EXPECT_EQ(tool("show 2", &rc), "/m/a.mp3\n/m/c.wav\n");
  EXPECT_EQ(tool("rename 1 Pop", &rc), "");
  EXPECT_EQ(tool("remove 2", &rc), "");
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("mlist/m2.txt")));
  EXPECT_EQ(tool("list", &rc), "1\t1\tPop\n");
  // The removed list had the highest number, so 2 is given out again.
  EXPECT_EQ(tool("create Next", &rc), "2\n");
}

TEST_F(PlaylistCli, ErrorsAndUsage) {
  int rc = -1;
  std::string err;
  tool("create A", &rc);
  EXPECT_EQ(tool("show 2", &rc, &err), "");
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(err.rfind("error\t", 0), 0u) << err;
  tool("drop 1 1", &rc, &err);
  EXPECT_EQ(rc, 1) << "the list is empty";
  // Lists are counted from 1, so 0 is out of range.
  tool("show 0", &rc);
  EXPECT_EQ(rc, 1);
  // Wrong usage gives 2, while a well-formed command that fails gives 1.
  for (const char* usage : {"", "show", "frobnicate", "rename 1", "add 1"}) {
    tool(usage, &rc);
    EXPECT_EQ(rc, 2) << usage;
  }
  dir.write("mlist/lindex.txt", "A\r\n1\r\nB\r\nfive\r\n");
  tool("list", &rc, &err);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("line 4"), std::string::npos) << err;
  tool("create C", &rc);
  EXPECT_EQ(rc, 1);
  // A bad number stops the command before it writes, so the index keeps its bytes.
  EXPECT_EQ(test::readFile(dir.file("mlist/lindex.txt")), "A\r\n1\r\nB\r\nfive\r\n");
}

} // namespace
