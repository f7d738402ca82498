// The number converter's reading and writing of numbers, and quintex-tool convert.
#include "support/temp_dir.h"
#include "tools/convert/number_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace quintex::tools;
using quintex::test::runCommand;
using quintex::test::TempDir;
using quintex::test::toolPath;

namespace {

struct Case {
  const char* text;
  int from, to;
  const char* result;
};

TEST(NumberConvert, CasesOfTheTool) {
  const Case cases[] = {
      {"255", 10, 16, "FF"},
      {"1010", 2, 10, "10"},
      {"ff", 16, 2, "11111111"}, // small letters count as capitals
      {"1 000", 10, 16, "3E8"},  // blanks are skipped
      {"", 10, 16, "0"},
      {"4294967295", 10, 16, "-1"}, // wraps at 32 bits
      {"4294967295", 10, 2, "-1"},
      {"4294967295", 10, 8, "-1"},
      {"4294967295", 10, 10, "-1"},
      {"9", 8, 10, "9"},     // a digit outside the base still counts
      {"-5", 10, 16, "-19"}, // "-" is a digit worth -3
      {"FF", 10, 16, "A5"},
      {"0", 2, 16, "0"},
      {"2147483647", 10, 16, "7FFFFFFF"},
      // The lowest value keeps its true magnitude.
      {"2147483648", 10, 16, "-80000000"},
      {"2147483648", 10, 8, "-20000000000"},
      {"2147483648", 10, 2, "-10000000000000000000000000000000"},
      {"2147483648", 10, 10, "-2147483648"},
      // Bytes of 128 and more are negative: "é" (E9, upper-cased to C9 = -55) gives -55 - 48.
      {"\xc3\xa9", 10, 10, "-103"},
      // A character without a Windows-1252 byte counts as "?" (63 - 48).
      {"\xe2\x86\x92", 10, 10, "15"},
      {"z", 16, 10, "35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.from) + ">" + std::to_string(c.to));
    EXPECT_EQ(formatNumber(parseNumber(c.text, c.from), c.to), c.result);
  }
}

// Well-formed numbers against Python's int() and format(), wrapped the same way.
TEST(NumberConvert, WellFormedInputAgreesWithPython) {
  std::mt19937 random(23);
  const int bases[] = {2, 8, 10, 16};
  std::ostringstream lines;
  std::vector<std::string> ours;
  for (int i = 0; i < 400; ++i) {
    const int from = bases[random() % 4], to = bases[random() % 4];
    const int length = 1 + static_cast<int>(random() % 40);
    std::string text;
    for (int k = 0; k < length; ++k)
      text += "0123456789abcdef"[random() % static_cast<unsigned>(from)];
    lines << from << ' ' << to << ' ' << text << '\n';
    ours.push_back(formatNumber(parseNumber(text, from), to));
  }
  TempDir dir;
  const std::string input = dir.write("numbers.txt", lines.str());
  const std::string script = dir.write("ref.py", R"(import sys
spec = {2: "b", 8: "o", 10: "d", 16: "X"}
for line in open(sys.argv[1]):
    f, t, s = line.split()
    v = int(s, int(f)) & 0xFFFFFFFF
    if v >= 1 << 31:
        v -= 1 << 32
    print(("-" if v < 0 else "") + format(abs(v), spec[int(t)]))
)");
  int status = -1;
  const std::string python = runCommand("python3 " + script + " " + input, &status);
  ASSERT_EQ(status, 0);
  std::istringstream expected(python);
  std::string line;
  for (const std::string& r : ours) {
    ASSERT_TRUE(std::getline(expected, line));
    EXPECT_EQ(r, line);
  }
}

TEST(NumberConvert, CommandLine) {
  int status = -1;
  EXPECT_EQ(runCommand(toolPath() + " convert 10 16 255", &status), "FF\n");
  EXPECT_EQ(status, 0);
  // The text is the last argument as it is, also when it looks like an option.
  EXPECT_EQ(runCommand(toolPath() + " convert 10 16 -5", &status), "-19\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(runCommand(toolPath() + " convert 10 16 '1 000'", &status), "3E8\n");
  EXPECT_EQ(runCommand(toolPath() + " convert 16 2 ''", &status), "0\n");
  EXPECT_EQ(status, 0);
  for (const char* bad : {"3 10 5", "10 17 5", "ten 16 5", "10 16", "10 16 1 2"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(runCommand(toolPath() + " convert " + bad + " 2>/dev/null", &status), "");
    EXPECT_EQ(status, 2);
  }
}

} // namespace
