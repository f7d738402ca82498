#include "viewers/hexedit/hex_text.h"

#include <gtest/gtest.h>

using namespace quintex::hexedit;
using Bytes = std::vector<std::uint8_t>;

TEST(HexText, CopiesUpperCasePairsSeparatedByOneBlank) {
  const Bytes b{0x41, 0x0A, 0xFF};
  EXPECT_EQ(toHexText(b.data(), b.size()), "41 0A FF");
  EXPECT_EQ(toHexText(b.data(), 1), "41");
  EXPECT_EQ(toHexText(nullptr, 0), "");
}

TEST(HexText, PasteAcceptsAnySpacingAndCase) {
  const struct {
    const char* text;
    Bytes bytes;
  } cases[] = {
      {"41 0A FF", {0x41, 0x0A, 0xFF}},
      {"410aff", {0x41, 0x0A, 0xFF}},
      {"  4 1\t0a\r\nFf  ", {0x41, 0x0A, 0xFF}},
      {"dEaD bEeF", {0xDE, 0xAD, 0xBE, 0xEF}},
      {"", {}},
      {" \n ", {}},
  };
  for (const auto& c : cases) {
    const auto got = parseHexText(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.bytes) << c.text;
  }
}

TEST(HexText, PasteRefusesOddDigitCountsAndOtherCharacters) {
  for (const char* text : {"ABC", "41 0A F", "A", "0x41", "41,0A", "4G", "41 0A FF\x01"})
    EXPECT_FALSE(parseHexText(text).has_value()) << text;
}

TEST(HexText, RoundTripOfEveryByte) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  const auto back = parseHexText(toHexText(all.data(), all.size()));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
}
