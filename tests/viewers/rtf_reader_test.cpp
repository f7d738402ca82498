#include "viewers/rtf_reader.h"
#include "support/temp_dir.h"
#include "viewers/text_file.h"

#include <gtest/gtest.h>

using namespace quintex;

namespace {
std::string text(const RtfDocument& d) { return utf16ToUtf8(d.plainText()); }
} // namespace

TEST(RtfReader, TextParagraphsAndCharacters) {
  const auto d = parseRtf(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
      "{\\*\\generator Hand;}{\\info{\\title Secret}}"
      "Caf\\'e9 \\{x\\}\\par"
      "\\u8364?\\uc2\\u20013\\'3f\\'3fZ\\line tab\\tab end\\par"
      "{\\*\\unknowndest hidden {nested} text}shown\\~here}");
  ASSERT_EQ(d.paragraphs.size(), 3u);
  EXPECT_EQ(text(d),
            "Caf\xC3\xA9 {x}\n\xE2\x82\xAC\xE4\xB8\xADZ\xE2\x80\xA8tab\tend\nshown\xC2\xA0here");
}

TEST(RtfReader, CharacterFormatsAndColours) {
  const auto d = parseRtf(
      "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
      "plain {\\b bold {\\i both}} \\ul under\\ulnone  {\\fs40 big} {\\cf2 blue}\\cf1 red\\plain  "
      "back}");
  ASSERT_EQ(d.paragraphs.size(), 1u);
  const auto& runs = d.paragraphs[0].runs;
  auto find = [&](const std::u16string& t) -> const RtfRun& {
    for (const auto& r : runs)
      if (r.text == t) return r;
    ADD_FAILURE() << "no run " << utf16ToUtf8(t);
    return runs.front();
  };
  EXPECT_FALSE(find(u"plain ").bold);
  EXPECT_TRUE(find(u"bold ").bold);
  EXPECT_TRUE(find(u"both").bold && find(u"both").italic);
  EXPECT_TRUE(find(u"under").underline);
  EXPECT_EQ(find(u"big").halfPoints, 40);
  EXPECT_EQ(find(u"blue").color, 0x0080FFu);
  EXPECT_EQ(find(u"red").color, 0xFF0000u);
  EXPECT_EQ(find(u" back").color, std::nullopt);
  EXPECT_EQ(find(u" back").halfPoints, 24);
}

TEST(RtfReader, HostileInputEndsCleanly) {
  // Unbalanced braces, a cut escape, huge parameters, deep nesting: all read without a fault.
  std::string deep(100000, '{');
  deep += "x";
  for (const std::string& s : {std::string("{\\rtf1 \\'"), std::string("}}}}a{"),
                               std::string("{\\fs99999999999999 \\u-99999999999 \\uc999 x}"), deep,
                               std::string("\\"), std::string("{\\colortbl\\red300;}\\cf5 x")}) {
    const auto d = parseRtf(s);
    EXPECT_FALSE(d.paragraphs.empty());
  }
  EXPECT_EQ(text(parseRtf(deep)), "x");
}

TEST(RtfReader, ReadsWhatLibreOfficeWrites) {
  const std::string data = test::readFile(test::fixturePath("viewers/libreoffice.rtf"));
  ASSERT_FALSE(data.empty());
  const auto d = parseRtf(data);
  EXPECT_EQ(text(d),
            "Plain Bold Italic Under\nRed text and Big\n"
            "Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\xE6\x96\x87 \xE2\x80\x9Cquoted\xE2\x80\x9D\n");
  struct Want {
    std::u16string run;
    bool bold, italic, underline;
    int halfPoints;
    std::optional<std::uint32_t> color;
  };
  const Want wants[] = {
      {u"Bold", true, false, false, 24, std::nullopt},
      {u"Italic", false, true, false, 24, std::nullopt},
      {u"Under", false, false, true, 24, std::nullopt},
      {u"Red text", false, false, false, 24, 0xFF0000u},
      {u"Big", false, false, false, 48, std::nullopt},
  };
  for (const Want& w : wants) {
    bool seen = false;
    for (const auto& p : d.paragraphs)
      for (const auto& r : p.runs)
        if (r.text == w.run) {
          seen = true;
          EXPECT_EQ(r.bold, w.bold) << utf16ToUtf8(w.run);
          EXPECT_EQ(r.italic, w.italic) << utf16ToUtf8(w.run);
          EXPECT_EQ(r.underline, w.underline) << utf16ToUtf8(w.run);
          EXPECT_EQ(r.halfPoints, w.halfPoints) << utf16ToUtf8(w.run);
          EXPECT_EQ(r.color, w.color) << utf16ToUtf8(w.run);
        }
    EXPECT_TRUE(seen) << utf16ToUtf8(w.run);
  }
}

TEST(RtfReader, CodePagesFontsAndTables) {
  struct Case {
    const char* rtf;
    const char* text; // UTF-8
  } cases[] = {
      // The document's code page, then a font's character set over it.
      {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1\\fcharset204 Arial;}}\\f0 caf\\'e9 \\f1 \\'cf}",
       "caf\xC3\xA9 \xD0\x9F"},
      {"{\\rtf1\\ansi\\ansicpg1253 \\'e1}", "\xCE\xB1"},
      // Cells are separated by a tab, rows end a line.
      {"{\\rtf1 \\trowd a\\cell b\\cell\\row \\trowd c\\cell d\\cell\\row}", "a\tb\t\nc\td\t\n"},
  };
  for (const Case& c : cases) {
    const auto doc = parseRtf(c.rtf);
    EXPECT_EQ(utf16ToUtf8(doc.plainText()), c.text) << c.rtf;
  }
  const auto doc = parseRtf(
      "{\\rtf1{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1 Courier New;}}"
      "\\f0\\fs28 big\\f1\\fs20 small}");
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  ASSERT_EQ(doc.paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(doc.paragraphs[0].runs[0].font, "Helvetica");
  EXPECT_EQ(doc.paragraphs[0].runs[0].halfPoints, 28);
  EXPECT_EQ(doc.paragraphs[0].runs[1].font, "Courier New");
}
