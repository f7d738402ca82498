#include "platform/line_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quintex;
using Lines = std::vector<std::string>;

TEST(LineFile, SplitsAtEveryKindOfLineEnd) {
  struct Case {
    std::string text;
    Lines want;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitTextLines(c.text), c.want) << c.text;
}

TEST(LineFile, WritesUtf8WithCrLfAndReadsBackCp1252Files) {
  test::TempDir dir;
  writeTextLines(dir.file("w.txt"), {"/home/b\xC3\xA9", "x"});
  EXPECT_EQ(test::readFile(dir.file("w.txt")), "/home/b\xC3\xA9\r\nx\r\n");
  EXPECT_EQ(*readTextLines(dir.file("w.txt")), (Lines{"/home/b\xC3\xA9", "x"}));

  const auto old = dir.write("old.txt", "C:\\Musik\\\xC4rger\r\nSong"); // written by Windows
  EXPECT_EQ(*readTextLines(old), (Lines{"C:\\Musik\\\xC3\x84rger", "Song"}));
  EXPECT_FALSE(readTextLines(dir.file("missing.txt")).has_value());
}

TEST(LineFile, OddLastLineIsNoRecord) {
  EXPECT_EQ(linePairCount(Lines{"a", "b", "c", "d", "e"}), 2u);
  EXPECT_EQ(linePairCount(Lines{"a"}), 0u);
}
