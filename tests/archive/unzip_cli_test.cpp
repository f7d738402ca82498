// quintex-tool extract: its lines, exit codes and options, on archives made by zip.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_test_util.h"
#include "support/temp_dir.h"

using quintex::test::readFile;
using quintex::test::runCommand;
using quintex::test::TempDir;
using quintex::test::toolPath;
namespace fs = std::filesystem;

namespace {
std::string q(const std::string& s) { return "'" + s + "'"; }
} // namespace

TEST(ExtractCommand, LinesExitCodesAndOptions) {
  if (!quintex::test::toolAvailable("zip")) GTEST_SKIP();
  TempDir t;
  const std::string dir = t.path().string();
  runCommand(
      "cd " + q(dir) +
      " && mkdir -p s/sub && echo a > s/a.txt && echo b > s/sub/b.txt && echo c > s/sub/c.dat && "
      "cd s && zip -q ../x.zip a.txt sub/b.txt sub/c.dat && zip -q -P pw ../e.zip a.txt");
  const std::string tool = toolPath();
  int status = 0;
  fs::create_directory(dir + "/o");
  std::string out =
      runCommand(tool + " extract " + q(dir + "/x.zip") + " " + q(dir + "/o"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "OK\t" + dir + "/o/a.txt\nOK\t" + dir + "/o/sub/b.txt\nOK\t" + dir + "/o/sub/c.dat\n");

  // --skip-existing with a mask: the existing target is skipped.
  out = runCommand(
      tool + " extract --skip-existing " + q(dir + "/x.zip") + " " + q(dir + "/o/") + " '*.txt'",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "SKIPPED\t" + dir + "/o/a.txt\nSKIPPED\t" + dir + "/o/sub/b.txt\n");

  // --flat puts every member in DESTDIR.
  fs::create_directory(dir + "/f");
  out = runCommand(
      tool + " extract --flat " + q(dir + "/x.zip") + " " + q(dir + "/f") + " sub/b.txt", &status);
  EXPECT_EQ(out, "OK\t" + dir + "/f/b.txt\n");
  EXPECT_EQ(readFile(dir + "/f/b.txt"), "b\n");

  // No password: FAILED, 26517 on standard error, exit 1; with it: OK.
  out = runCommand(
      tool + " extract " + q(dir + "/e.zip") + " " + q(dir + "/f") + " 2>" + q(dir + "/err"),
      &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "FAILED\t" + dir + "/f/a.txt\n");
  EXPECT_NE(readFile(dir + "/err")
                .find("error\t26517\tInvalid password\t" + dir + "/f/a.txt\tUser canceled"),
            std::string::npos);
  out = runCommand(
      tool + " extract --password no --password pw " + q(dir + "/e.zip") + " " + q(dir + "/f"),
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "OK\t" + dir + "/f/a.txt\n");

  // A missing destination (exit 2) and a file of no extractable type (exit 3).
  runCommand(
      tool + " extract " + q(dir + "/x.zip") + " " + q(dir + "/nope") + " 2>" + q(dir + "/err"),
      &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(readFile(dir + "/err"), dir + "/nope...not found.\n");
  runCommand(
      tool + " extract " + q(dir + "/s/a.txt") + " " + q(dir + "/f") + " 2>" + q(dir + "/err"),
      &status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(readFile(dir + "/err"), "Extract not supported for this filetype\n");
}
