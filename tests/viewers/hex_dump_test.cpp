#include "viewers/hex_dump.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>

using namespace quintex::viewers;
using quintex::test::readFile;
using quintex::test::runCommand;
using quintex::test::TempDir;

namespace {

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// The dump as od prints it, rearranged into our line format.
std::string odReference(const std::string& path) {
  return runCommand("od -An -v -tx1 -w16 '" + path +
                    "' | sed -e 's/^ //' -e 's/$/ \\r/' | tr a-f A-F");
}

} // namespace

TEST(HexDump, FormatOfSmallFiles) {
  struct Case {
    std::string bytes, dump;
  } cases[] = {
      {"", ""},
      {"\x41\x0A\xFF", "41 0A FF \r\n"},
      {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16),
       "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n"},
      {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\xAB", 17),
       "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\nAB \r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string src = dir.write("src.bin", c.bytes), dst = dir.file("dump.txt");
    const HexDumpResult r = WriteHexDump(src, dst);
    ASSERT_EQ(r.status, HexDumpStatus::Ok) << r.message;
    const std::string dump = readFile(dst);
    EXPECT_EQ(dump, c.dump) << c.bytes.size() << " bytes";
    EXPECT_EQ(hexDumpSize(c.bytes.size()), c.dump.size());
  }
  // A 16-byte file: one line of 48 characters; 17 bytes: a second line of 3.
  EXPECT_EQ(cases[2].dump.size(), 48u + 2);
  EXPECT_EQ(cases[3].dump.substr(50), "AB \r\n");
}

TEST(HexDump, MatchesOdOnRandomFiles) {
  TempDir dir;
  // Sizes around a row and around the 256 KiB read block.
  const std::size_t sizes[] = {
      1, 15, 31, 4096, 262144, 262144 + 17, 3 * 262144 - 1, (1u << 20) + 5};
  unsigned seed = 1;
  for (std::size_t n : sizes) {
    const std::string src = dir.write("r.bin", randomBytes(n, seed++)), dst = dir.file("r.txt");
    ASSERT_EQ(WriteHexDump(src, dst).status, HexDumpStatus::Ok);
    const std::string dump = readFile(dst);
    EXPECT_EQ(dump.size(), hexDumpSize(n));
    EXPECT_TRUE(dump == odReference(src)) << n << " bytes";
  }
}

TEST(HexDump, SourceThatCannotBeOpenedWritesNothing) {
  TempDir dir;
  const std::string dst = dir.file("dump.txt");
  EXPECT_EQ(WriteHexDump(dir.file("missing.bin"), dst).status, HexDumpStatus::SourceNotOpened);
  EXPECT_EQ(WriteHexDump(dir.path().string(), dst).status, HexDumpStatus::SourceNotOpened);
  EXPECT_FALSE(std::filesystem::exists(dst));
  // An existing target stays as it was.
  dir.write("dump.txt", "old");
  EXPECT_EQ(WriteHexDump(dir.file("missing.bin"), dst).status, HexDumpStatus::SourceNotOpened);
  EXPECT_EQ(readFile(dst), "old");
}

TEST(HexDump, ReplacesTargetWholly) {
  TempDir dir;
  const std::string src = dir.write("src.bin", "\x41\x0A\xFF");
  // A longer old file leaves no tail behind; its permission bits are kept.
  const std::string dst = dir.write("dump.txt", std::string(100000, 'x'));
  ::chmod(dst.c_str(), 0640);
  ASSERT_EQ(WriteHexDump(src, dst).status, HexDumpStatus::Ok);
  EXPECT_EQ(readFile(dst), "41 0A FF \r\n");
  struct stat st;
  ASSERT_EQ(::stat(dst.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A symbolic link stays a link; its target receives the dump.
  const std::string target = dir.write("target.txt", "old");
  const std::string link = dir.file("link.txt");
  std::filesystem::create_symlink(target, link);
  ASSERT_EQ(WriteHexDump(src, link).status, HexDumpStatus::Ok);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readFile(target), "41 0A FF \r\n");

  // No temporary files are left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 4); // src.bin, dump.txt, target.txt, link.txt
}

TEST(HexDump, TargetThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  const std::string src = dir.write("src.bin", "abc");
  const HexDumpResult r = WriteHexDump(src, dir.file("no/such/folder/dump.txt"));
  EXPECT_EQ(r.status, HexDumpStatus::Failed);
  EXPECT_NE(r.message.find("no/such/folder/dump.txt"), std::string::npos) << r.message;
  // A folder as target.
  EXPECT_EQ(WriteHexDump(src, dir.path().string()).status, HexDumpStatus::Failed);
}
