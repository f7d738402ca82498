// The rules that turn listing fields into numbers and text.
#include <gtest/gtest.h>

#include "archive/engine/arc_type.h"
#include "archive/engine/errors.h"
#include "archive/engine/formats/zip/zip_methods.h"
#include "archive/engine/listing.h"

using namespace quintex::archive;

namespace {

// Feeds fixed values to the functions that fill the columns of a listing (ratio, date, attributes,
// method, file type) and to the helpers for extensions, error texts and name masks. The functions
// are called directly with no archive involved, and the expected texts are exact, so a change of
// wording or rounding shows up here. The ratio is the space saved in percent, with ties going to
// the even number: 3 of 200 saves 98.5 and gives 98, while 5 of 200 saves 97.5 and also gives 98.
// Packed data larger than the original gives 0, and the last two cases need more than 32 bits.
TEST(ListingText, RatioRoundsHalfToEven) {
  struct Case {
    std::uint64_t u, p;
    unsigned want;
  };
  for (const Case& c :
       {Case{0, 0, 0}, Case{100, 100, 0}, Case{100, 150, 0}, Case{200, 1, 100}, Case{200, 3, 98},
        Case{200, 5, 98}, Case{200, 7, 96}, Case{1000, 1, 100}, Case{3, 1, 67}, Case{8, 1, 88},
        Case{0x140000123ull, 0x100000010ull, 20}, Case{~0ull, 1, 100}}) {
    SCOPED_TRACE(std::to_string(c.u) + "/" + std::to_string(c.p));
    EXPECT_EQ(computeRatio(c.u, c.p), c.want);
  }
}

TEST(ListingText, DosDatesAndTheirText) {
  // The date is in the upper 16 bits: years since 1980, month, day. The time is in the lower 16:
  // hour, minute, and seconds halved, so the 7 here is the 14 seconds expected below.
  const std::uint32_t march15 =
      (((2005 - 1980) << 9 | 3 << 5 | 15) << 16) | (14 << 11 | 30 << 5 | 7);
  EXPECT_EQ(formatListingDate(dosDateTimeToDate(march15)), "03/15/05 02:30 pm");
  // 38426 is 15 March 2005 as days since 30 December 1899.
  EXPECT_DOUBLE_EQ(dosDateTimeToDate(march15), 38426 + (14 * 3600 + 30 * 60 + 14) / 86400.0);
  // Below the floor, and dates that do not exist, become 1 January 1980 00:01.
  const double floor = dosDateTimeToDate(2162720);
  EXPECT_EQ(formatListingDate(floor), "01/01/80 12:01 am");
  EXPECT_EQ(dosDateTimeToDate(0), floor);
  EXPECT_EQ(dosDateTimeToDate(2162719), floor);
  EXPECT_EQ(dosDateTimeToDate(((25u << 9 | 13 << 5 | 1) << 16)), floor); // month 13
  EXPECT_EQ(dosDateTimeToDate(((25u << 9 | 2 << 5 | 30) << 16)), floor); // 30 February
  EXPECT_EQ(dosDateTimeToDate(((25u << 9 | 2 << 5 | 1) << 16) | (24 << 11)), floor);
  EXPECT_NE(dosDateTimeToDate(((20u << 9 | 2 << 5 | 29) << 16)), floor); // 29 February 2000
  // Hour 0 is written as 12 am and hour 12 as 12 pm.
  EXPECT_EQ(
      formatListingDate(dosDateTimeToDate(((21u << 9 | 7 << 5 | 4) << 16) | (0 << 11 | 5 << 5))),
      "07/04/01 12:05 am");
  EXPECT_EQ(formatListingDate(dosDateTimeToDate(((21u << 9 | 7 << 5 | 4) << 16) | (12 << 11))),
            "07/04/01 12:00 pm");
  EXPECT_EQ(formatListingDate(
                dosDateTimeToDate(((120u << 9 | 12 << 5 | 31) << 16) | (23 << 11 | 59 << 5 | 29))),
            "12/31/00 11:59 pm"); // the year 2100
}

TEST(ListingText, AttributeText) {
  EXPECT_EQ(attrToString(33, '_', false), "ar___");
  EXPECT_EQ(attrToString(32, '_', false), "a____");
  // The places are a or d, r, s, h. The directory bit 16 wins the first place over the archive bit
  // 32.
  EXPECT_EQ(attrToString(16 | 32 | 2 | 4, '_', false), "d_sh_");
  // 16384 puts its e in the fourth place, where the h of bit 2 would otherwise stand.
  EXPECT_EQ(attrToString(2 | 16384, '-', false), "---e-");
  // The last argument switches to Unix modes: 16877 is 040755 in octal, so here 16384 means a
  // directory.
  EXPECT_EQ(attrToString(16877, '-', true), "drwxr-xr-x");
  EXPECT_EQ(attrToString(0100644, '-', true), "-rw-r--r--");
  // A set-user-ID bit shows as s where the execute bit is also set and as S where it isn't; the
  // next case has S for both user and group.
  EXPECT_EQ(attrToString(04755, '-', true), "-rwsr-xr-x");
  EXPECT_EQ(attrToString(04644 | 02000, '-', true), "-rwSr-Sr--");
}

TEST(ListingText, ZipMethodText) {
  struct Case {
    std::uint16_t m, w;
    bool aes;
    std::uint16_t aesMethod;
    bool dir;
    const char* want;
  };
  // The flag word is compared whole, not masked: 3 contains bit 2 yet gives DFLT-N and not DFLT-X.
  // Method 99 takes its text from the inner method only if the AES data is present, and 99 inside
  // 99 is Unsupported. The directory flag beats even an unknown method.
  for (const Case& c :
       {Case{0, 0, false, 0, false, "Stored"},       Case{1, 0, false, 0, false, "Shrunk"},
        Case{2, 0, false, 0, false, "Reduce-1"},     Case{5, 0, false, 0, false, "Reduce-4"},
        Case{6, 0, false, 0, false, "Imploded"},     Case{7, 0, false, 0, false, "Tokened"},
        Case{8, 0, false, 0, false, "DFLT-N"},       Case{8, 2, false, 0, false, "DFLT-X"},
        Case{8, 4, false, 0, false, "DFLT-F"},       Case{8, 6, false, 0, false, "DFLT-S"},
        Case{8, 9, false, 0, false, "DFLT-N"},       Case{8, 8, false, 0, false, "DFLT-N"},
        Case{8, 3, false, 0, false, "DFLT-N"},       Case{9, 2, false, 0, false, "DFLT-64X"},
        Case{9, 1, false, 0, false, "DFLT-64N"},     Case{10, 0, false, 0, false, "DCL-implode"},
        Case{99, 1, true, 8, false, "DFLT-N"},       Case{99, 0, true, 0, false, "Stored"},
        Case{99, 1, true, 99, false, "Unsupported"}, Case{99, 1, false, 0, false, "Unsupported"},
        Case{12, 0, false, 0, false, "Unsupported"}, Case{12, 0, false, 0, true, "<Dir>"}}) {
    SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.w));
    EXPECT_EQ(zipMethodText(c.m, c.w, c.aes, c.aesMethod, c.dir), c.want);
  }
}

TEST(ListingText, MethodTextOfTheOtherFormats) {
  // Sets only the three fields these formats need; the rest of the context keeps its defaults.
  auto text = [](TArcType t, std::uint32_t m, bool dir = false) {
    MethodContext c;
    c.type = t;
    c.method = m;
    c.isDirectory = dir;
    return methodText(c);
  };
  EXPECT_EQ(text(atAce, 4), "Best");
  EXPECT_EQ(text(atArc, 8), "Pack10");
  EXPECT_EQ(text(atArc, 0, true), "<Dir>");
  EXPECT_EQ(text(atArj, 2), "2nd Most");
  // The upper byte 0x15 doesn't show in the text; the low byte decides, 3 giving Lzx and 7 giving
  // Lzx7.
  EXPECT_EQ(text(atCab, 0x1503), "Lzx");
  EXPECT_EQ(text(atCab, 0x1507), "Lzx7");
  // HA and LHA mark a directory by the method itself, so no directory flag is passed.
  EXPECT_EQ(text(atHA, 14), "<Dir>");
  EXPECT_EQ(text(atLha, '5'), "Frozen-5");
  EXPECT_EQ(text(atLha, 'd'), "<Dir>");
  EXPECT_EQ(text(atPak, 8), "Varible");
  EXPECT_EQ(text(atRar, 53), "Best");
  EXPECT_EQ(text(atRar, 53, true), "<Dir>");
  EXPECT_EQ(text(atZoo, 2), "Greatest");
  EXPECT_EQ(text(atTar, 0), "Tarred");
  EXPECT_EQ(text(atUUE, 0), "");
  MethodContext gz;
  gz.type = atGZip;
  gz.method = 5;
  // 1F 1E is the signature of pack, where gzip has 1F 8B. The text follows these bytes, not the
  // method number.
  gz.fileMagic[0] = 0x1F;
  gz.fileMagic[1] = 0x1E;
  EXPECT_EQ(methodText(gz), "PackMAGIC");
}

TEST(ListingText, NamesTypesExtensionsAndErrors) {
  EXPECT_EQ(defaultFileType("docs/readme.txt"), "TXT File");
  EXPECT_EQ(defaultFileType("Makefile"), "File");
  // A dot in a folder name doesn't count as the start of an extension.
  EXPECT_EQ(defaultFileType("dir.d/file"), "File");
  EXPECT_EQ(IsArchiveExt(".zip"), 23);
  // The result is a position in a list and 0 is a valid one, so callers must compare with -1
  // instead of testing for zero. Case is ignored, but the leading dot is required.
  EXPECT_EQ(IsArchiveExt(".Ace"), 0);
  EXPECT_EQ(IsArchiveExt(".ZTV"), 25);
  EXPECT_EQ(IsArchiveExt(".7z"), -1);
  EXPECT_EQ(IsArchiveExt("zip"), -1);
  EXPECT_EQ(arcTypeName(atZipMV), "atZipMV");
  EXPECT_EQ(int(atZoo), 35);
  EXPECT_TRUE(Invalid_ArcType.contains(atUnknown));
  EXPECT_FALSE(isValidArcType(atUnsupported));
  EXPECT_TRUE(Wrapper_ArcType.contains(atCabExe));
  EXPECT_EQ(errorText(25114), "Bad file header");
  EXPECT_EQ(errorText(25270), "Required event not assigned");
  EXPECT_EQ(EArchiveError(25443).what(), std::string("User canceled"));

  EXPECT_TRUE(maskMatches("*.*", "a.txt"));
  // The dot in "*.*" is literal, so a name without one doesn't match, though nothing needs to
  // follow it.
  EXPECT_FALSE(maskMatches("*.*", "README"));
  EXPECT_TRUE(maskMatches("*.*", "README."));
  EXPECT_TRUE(maskMatches("R?ADME", "readme"));
  EXPECT_FALSE(maskMatches("?", ""));
  EXPECT_TRUE(maskMatches("a*b*c", "aXbYbZc"));
  EXPECT_FALSE(maskMatches("a*b*c", "aXbYbZ"));
  // Many stars against a long name must not take exponential time.
  EXPECT_FALSE(maskMatches("*a*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

} // namespace
