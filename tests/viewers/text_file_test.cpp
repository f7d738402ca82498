#include "viewers/text_file.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace quintex;

namespace {
std::string shown(const std::optional<TextContent>& c) { return utf16ToUtf8(c->text); }
} // namespace

TEST(ReadTextFile, DecodesAsTheViewDoes) {
  struct Case {
    std::string bytes, text;
    bool whole;
    TextEncoding encoding;
    LineEnd lineEnd;
  } cases[] = {
      {std::string("\xFF\xFE"
                   "a\0b\0c\0",
                   8),
       "abc", true, TextEncoding::Utf16Le, LineEnd::Lf},
      {std::string("abc\0def", 7), "abc", false, TextEncoding::Utf8, LineEnd::Lf}, // fourth byte 0
      {std::string("\xFF\xFE"
                   "a\0\0\0b\0",
                   8),
       "a", false, TextEncoding::Utf16Le, LineEnd::Lf},
      {std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "a", false, TextEncoding::Utf16Le, LineEnd::Lf}, // odd byte
      {std::string("\xFF\xFE"
                   "\x3D\xD8"
                   "x\0",
                   6),
       "\xEF\xBF\xBDx", false, TextEncoding::Utf16Le, LineEnd::Lf},
      {std::string("\xFF\xFE"
                   "\x3D\xD8\x00\xDE",
                   6),
       "\xF0\x9F\x98\x80", true, TextEncoding::Utf16Le, LineEnd::Lf},
      {"caf\xE9 \x80 \x81", "caf\xC3\xA9 \xE2\x82\xAC \xC2\x81", true, TextEncoding::Cp1252,
       LineEnd::Lf},
      {"a\r\nb\rc\nd", "a\nb\nc\nd", true, TextEncoding::Utf8, LineEnd::CrLf},
      {"a\rb", "a\nb", true, TextEncoding::Utf8, LineEnd::Cr},
      {"", "", true, TextEncoding::Utf8, LineEnd::Lf},
      {"\xFF", "\xC3\xBF", true, TextEncoding::Cp1252, LineEnd::Lf}, // one byte of a mark
      // Valid UTF-8 is read as UTF-8 (a Linux desktop writes it), with or without its mark.
      {"caf\xC3\xA9", "caf\xC3\xA9", true, TextEncoding::Utf8, LineEnd::Lf},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9\r\n",
       "caf\xC3\xA9\n", true, TextEncoding::Utf8Bom, LineEnd::CrLf},
      // After the mark of UTF-8 a byte that is not UTF-8 stays a replacement character.
      {"\xEF\xBB\xBF"
       "ab\xE9",
       "ab\xEF\xBF\xBD", false, TextEncoding::Utf8Bom, LineEnd::Lf},
      {std::string("\xFE\xFF"
                   "\0a\0b\x04\x1F",
                   8),
       "ab\xD0\x9F", true, TextEncoding::Utf16Be, LineEnd::Lf},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const auto content = readTextFile(dir.write("f.txt", c.bytes), kNoLimit);
    ASSERT_TRUE(content);
    EXPECT_EQ(shown(content), c.text) << c.text;
    EXPECT_EQ(content->whole, c.whole) << c.text;
    EXPECT_EQ(content->encoding, c.encoding) << c.text;
    EXPECT_EQ(content->lineEnd, c.lineEnd) << c.text;
  }
  EXPECT_FALSE(readTextFile(dir.file("missing"), kNoLimit));
}

TEST(ReadTextFile, TellsWhereAZeroByteEndsTheText) {
  test::TempDir dir;
  EXPECT_EQ(readTextFile(dir.write("z.txt", std::string("abc\0def", 7)), kNoLimit)->zeroAt, 3u);
  EXPECT_EQ(readTextFile(dir.write("u.txt", std::string("\xFF\xFE"
                                                        "a\0\0\0",
                                                        6)),
                         kNoLimit)
                ->zeroAt,
            4u);
  EXPECT_EQ(readTextFile(dir.write("b.txt", std::string("\xEF\xBB\xBF"
                                                        "ab\0",
                                                        6)),
                         kNoLimit)
                ->zeroAt,
            5u);
  EXPECT_FALSE(readTextFile(dir.write("n.txt", "abc"), kNoLimit)->zeroAt);
}

TEST(ReadTextFile, StopsAtTheLimitAndSaysSo) {
  test::TempDir dir;
  const auto c = readTextFile(dir.write("big.txt", std::string(100, 'x')), 10);
  EXPECT_EQ(c->text.size(), 10u);
  EXPECT_TRUE(c->truncatedAtLimit);
  EXPECT_FALSE(c->whole);
  EXPECT_TRUE(readTextFile(dir.file("big.txt"), 100)->whole);
}

TEST(ReadUtf8Lines, EveryLineEndsWithLfAndBadBytesBecomeReplacementCharacters) {
  test::TempDir dir;
  struct Case {
    std::string bytes, text;
    bool whole;
  } cases[] = {
      {"a\r\nb\rc", "a\nb\nc\n", true},
      {"\xEF\xBB\xBFx\n", "x\n", true}, // the mark is not text
      // A UTF-16 mark wins over the toggle.
      {std::string("\xFF\xFE"
                   "a\0\r\0b\0",
                   8),
       "a\nb\n", true},
      {std::string("\xFE\xFF"
                   "\0a\0\n\0c",
                   8),
       "a\nc\n", true},
      {"ok\xC3(", "ok\xEF\xBF\xBD(\n", false},
      {"\xE2\x82", "\xEF\xBF\xBD\n", false}, // cut sequence: one U+FFFD
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\n", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    const auto content = readUtf8Lines(dir.write("u.txt", c.bytes), kNoLimit);
    ASSERT_TRUE(content);
    EXPECT_EQ(shown(content), c.text) << c.bytes;
    EXPECT_EQ(content->whole, c.whole) << c.bytes;
  }
}

TEST(EncodeText, WritesBackInTheFilesEncodingAndLineEnds) {
  const std::u16string text = u"caf\u00e9 \u20ac\nline";
  EXPECT_EQ(*encodeText(text, TextEncoding::Cp1252, LineEnd::CrLf), "caf\xE9 \x80\r\nline");
  EXPECT_EQ(*encodeText(text, TextEncoding::Utf8, LineEnd::Lf), "caf\xC3\xA9 \xE2\x82\xAC\nline");
  EXPECT_EQ(*encodeText(u"a\nb", TextEncoding::Utf16Le, LineEnd::Cr), std::string("\xFF\xFE"
                                                                                  "a\0\r\0b\0",
                                                                                  8));
  std::size_t bad = 99;
  EXPECT_FALSE(encodeText(u"ab\u4e2dc", TextEncoding::Cp1252, LineEnd::Lf, &bad));
  EXPECT_EQ(bad, 2u);
}

TEST(EncodeText, ReadThenWriteGivesTheSameBytes) {
  test::TempDir dir;
  for (const std::string& bytes : {std::string("x\r\ny\r\n\x80\x81\xFF"),
                                   std::string("\xEF\xBB\xBF"
                                               "caf\xC3\xA9\r\n"),
                                   std::string("\xFE\xFF"
                                               "\0a\0\n",
                                               6),
                                   std::string("caf\xC3\xA9\n\xE2\x82\xAC"),
                                   std::string("\xFF\xFE"
                                               "a\0\n\0",
                                               6),
                                   std::string("one\ntwo")}) {
    const auto c = readTextFile(dir.write("r.txt", bytes), kNoLimit);
    ASSERT_TRUE(c->whole);
    EXPECT_EQ(*encodeText(c->text, c->encoding, c->lineEnd), bytes);
  }
}

TEST(TextCommand, MatchesIconvOnAWindowsFile) {
  test::TempDir dir;
  const auto f = dir.write("w.txt",
                           "Gr\xFC\xDF"
                           "e\r\n\x93quoted\x94\rend");
  int rc = -1;
  const std::string ours = test::runCommand(test::toolPath() + " text " + f, &rc);
  EXPECT_EQ(rc, 0);
  // CR LF to LF, then a lone CR to LF: what the view shows, in UTF-8.
  const std::string ref = test::runCommand("iconv -f WINDOWS-1252 -t UTF-8 " + f +
                                           " | sed 's/\\r$//' | tr '\\r' '\\n'");
  EXPECT_EQ(ours, ref);
  EXPECT_EQ(ours,
            "Gr\xC3\xBC\xC3\x9F"
            "e\n\xE2\x80\x9Cquoted\xE2\x80\x9D\nend");

  EXPECT_EQ(test::runCommand(test::toolPath() + " text /no/such 2>&1", &rc),
            "Failed to open this file!\n");
  EXPECT_EQ(rc, 1);
  test::runCommand(test::toolPath() + " text a b 2>/dev/null", &rc);
  EXPECT_EQ(rc, 2);
}
