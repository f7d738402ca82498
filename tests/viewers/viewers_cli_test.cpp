// quintex-tool hexdump and pe, run as a user would run them.
#include "pe_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace quintex::test;

namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

ToolRun tool(const TempDir& dir, const std::string& args) {
  ToolRun r;
  const std::string errFile = dir.file("stderr.txt");
  r.out = runCommand("'" + toolPath() + "' " + args + " 2>'" + errFile + "'", &r.status);
  r.err = readFile(errFile);
  return r;
}

std::string odReference(const std::string& path) {
  return runCommand("od -An -v -tx1 -w16 '" + path +
                    "' | sed -e 's/^ //' -e 's/$/ \\r/' | tr a-f A-F");
}

} // namespace

TEST(ToolHexDump, WritesTheDumpToAFileOrStandardOutput) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 3));
  const std::string src = dir.write("src.bin", bytes), dst = dir.file("out.txt");
  const std::string expected = odReference(src);
  ASSERT_EQ(expected.size(), 62u * 50 + 8 * 3 + 2);

  ToolRun r = tool(dir, "hexdump '" + src + "' '" + dst + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(readFile(dst) == expected);

  r = tool(dir, "hexdump '" + src + "' -");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == expected);
  EXPECT_EQ(r.err, "");
}

TEST(ToolHexDump, Failures) {
  TempDir dir;
  const std::string dst = dir.file("out.txt");
  ToolRun r = tool(dir, "hexdump '" + dir.file("missing.bin") + "' '" + dst + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Failed to open this file!\n");
  EXPECT_FALSE(std::filesystem::exists(dst));

  r = tool(dir, "hexdump '" + dir.write("a.bin", "a") + "' '" + dir.file("no/folder/x.txt") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no/folder/x.txt"), std::string::npos) << r.err;

  EXPECT_EQ(tool(dir, "hexdump onlyone").status, 2);
}

TEST(ToolPe, WritesTheReportLines) {
  TempDir dir;
  const std::string path = fixturePath("pe/ordimp64.exe");
  ToolRun r = tool(dir, "pe '" + path + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(splitLines(r.out), pefileReport(path));
  EXPECT_TRUE(r.out.ends_with("\t \n") || r.out.ends_with(" \n"));
  EXPECT_EQ(r.out.find('\r'), std::string::npos);

  // The path as given, here relative to the working folder.
  const std::string copy = dir.write("copy.dll", readFile(fixturePath("pe/exp32.dll")));
  r.out = runCommand("cd '" + dir.path().string() + "' && '" + toolPath() + "' pe copy.dll");
  EXPECT_TRUE(r.out.starts_with("PE FORMAT FILE INFOMATION OF copy.dll\n")) << r.out.substr(0, 80);
}

TEST(ToolPe, NamesAreEscapedValues) {
  TempDir dir;
  std::string dll = readFile(fixturePath("pe/exp32.dll"));
  const PeLayout pe(dll);
  const std::size_t ed = pe.offsetOf(dll, get32(dll, pe.dataDirectory));
  const std::size_t name = pe.offsetOf(dll, get32(dll, ed + 12));
  dll[name + 3] = '\t'; // "exp\tll.dll"
  dll[name + 4] = '\\'; // "exp\t\\l.dll"
  const ToolRun r = tool(dir, "pe '" + dir.write("tab.dll", dll) + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nDllName:              \texp\\t\\\\l.dll\n"), std::string::npos) << r.out;
}

TEST(ToolPe, ExitStatusOfFailures) {
  TempDir dir;
  ToolRun r = tool(dir, "pe '" + dir.write("notes.exe", "plain text\n") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "The file is not a PE file!\n");
  r = tool(dir, "pe '" + dir.write("empty.dll", "") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Failed to load file!\n");
  r = tool(dir, "pe '" + dir.file("missing.dll") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Failed to load file!\n");
  EXPECT_EQ(tool(dir, "pe").status, 2);
}

TEST(ToolHexDump, NeverWritesOverItsSource) {
  TempDir dir;
  const std::string src = dir.write("f.bin", "0123456789ABCDEFG");
  const std::string link = dir.file("link.bin");
  std::filesystem::create_symlink(src, link);
  for (const std::string& target : {src, link}) {
    const ToolRun r = tool(dir, "hexdump '" + src + "' '" + target + "'");
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_NE(r.err.find("it is the file being dumped"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(src), "0123456789ABCDEFG");
  }
  // Standard output appending to the source would never end.
  int status = -1;
  runCommand("'" + toolPath() + "' hexdump '" + src + "' - >>'" + src + "' 2>/dev/null", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(readFile(src), "0123456789ABCDEFG");
}

TEST(ToolViewers, PipesAndDevicesAreRefusedNotRead) {
  TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(runCommand("mkfifo '" + fifo + "' && echo ok"), "ok\n");
  for (const std::string& file : {fifo, std::string("/dev/zero")}) {
    for (const std::string& cmd :
         {"text '" + file + "'", "text --utf8 '" + file + "'", "pe '" + file + "'",
          "hexdump '" + file + "' '" + dir.file("out.txt") + "'", "hexdump '" + file + "' -"}) {
      // A hang would be a failure of its own: the run is cut after 20 s.
      ToolRun r;
      r.out = runCommand("timeout 20 '" + toolPath() + "' " + cmd + " 2>'" + dir.file("err") + "'",
                         &r.status);
      EXPECT_EQ(r.status, 1) << cmd;
      EXPECT_EQ(readFile(dir.file("err")), "Not a regular file: " + file + "\n") << cmd;
    }
  }
}

TEST(ToolHexDump, ASourceShorterThanItsSizeIsAFailure) {
  // A sysfs file says 4096 bytes and holds a few: it stands for a file shortened while dumped.
  const std::string src = "/sys/devices/system/cpu/online";
  struct stat st;
  if (::stat(src.c_str(), &st) != 0 || st.st_size <= 16) GTEST_SKIP() << "no sysfs here";
  TempDir dir;
  const ToolRun r = tool(dir, "hexdump '" + src + "' '" + dir.file("out.txt") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("shortened"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
}
