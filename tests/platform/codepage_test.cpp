#include "platform/codepage.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quintex;

namespace {

// All 256 bytes through glibc's iconv, the reference we check our tables against.
std::string viaIconv(const std::string& codepage, const std::string& bytes) {
  test::TempDir dir;
  const auto in = dir.write("in.bin", bytes);
  int status = 0;
  auto out = test::runCommand("iconv -f " + codepage + " -t UTF-8 " + in, &status);
  EXPECT_EQ(status, 0);
  return out;
}

std::string allBytes(bool skipUnassigned1252) {
  std::string s;
  for (int b = 0; b < 256; ++b) {
    if (skipUnassigned1252 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D))
      continue;
    s.push_back(static_cast<char>(b));
  }
  return s;
}

} // namespace

TEST(CodePage, Cp437MatchesIconv) {
  const std::string bytes = allBytes(false);
  EXPECT_EQ(cp::cp437ToUtf8(bytes), viaIconv("CP437", bytes));
}

TEST(CodePage, Cp1252MatchesIconvAndMapsItsHolesToC1Controls) {
  const std::string bytes = allBytes(true);
  EXPECT_EQ(cp::cp1252ToUtf8(bytes), viaIconv("CP1252", bytes));
  for (unsigned char hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
    EXPECT_EQ(cp::cp1252ToUnicode(hole), static_cast<char32_t>(hole));
}

TEST(CodePage, Cp1252RoundTripsEveryByteAndReportsWhatItCannotHold) {
  const std::string bytes = allBytes(false);
  std::string back;
  ASSERT_TRUE(cp::utf8ToCp1252(cp::cp1252ToUtf8(bytes), back));
  EXPECT_EQ(back, bytes);

  std::size_t bad = 0;
  EXPECT_FALSE(
      cp::utf8ToCp1252("ab\xE2\x82\xAC"
                       "c\xE4\xB8\xAD",
                       back, &bad)); // euro ok, CJK not
  EXPECT_EQ(bad, 6u);
  EXPECT_FALSE(cp::utf8ToCp1252("a\xFF", back, &bad)); // not UTF-8 at all
  EXPECT_EQ(bad, 1u);
}

TEST(CodePage, DataFileTextIsUtf8WhenValidElseCp1252) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},                   // valid UTF-8 stays
      {"caf\xE9", "caf\xC3\xA9"},                       // a lone 1252 byte
      {"\x80 sign", "\xE2\x82\xAC sign"},               // euro sign of 1252
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // overlong UTF-8 is not UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // encoded surrogate is not either
  };
  for (const auto& c : cases) EXPECT_EQ(cp::utf8OrCp1252ToUtf8(c.in), c.want) << c.in;
}
