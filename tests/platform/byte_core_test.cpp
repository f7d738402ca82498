// The Qt-free byte core every parser shares: bounds-checked little-endian reads, ASCII case
// folding, DOS and Unix times (checked against the C library's calendar), archive names.
#include "platform/archive_names.h"
#include "platform/ascii.h"
#include "platform/byte_view.h"
#include "platform/dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace quintex;

TEST(ByteCore, ByteViewReadsLittleEndianOnlyInsideTheView) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  const ByteView v({bytes, sizeof bytes});
  EXPECT_EQ(v.u16(0), 0x0201);
  EXPECT_EQ(v.u32(5), 0x09080706u);
  EXPECT_EQ(v.u64(1), 0x0908070605040302ull);
  EXPECT_EQ(le16(bytes + 1), 0x0302);
  EXPECT_EQ(le32(bytes), 0x04030201u);
  EXPECT_EQ(le64(bytes), 0x0807060504030201ull);
  // One byte short, at the end, and offsets that would wrap around when added to a length.
  struct Case {
    std::uint64_t offset, length;
  };
  for (const Case c :
       {Case{6, 4}, Case{9, 1}, Case{10, 0}, Case{UINT64_MAX, 2}, Case{2, UINT64_MAX - 1}}) {
    SCOPED_TRACE(c.offset);
    EXPECT_FALSE(v.contains(c.offset, c.length));
    EXPECT_TRUE(v.bytes(c.offset, c.length).empty());
  }
  EXPECT_FALSE(v.u32(6));
  EXPECT_FALSE(v.u16(UINT64_MAX));
  EXPECT_TRUE(v.contains(9, 0));
}

TEST(ByteCore, AsciiFoldingLeavesEveryOtherByteAlone) {
  struct Case {
    std::string_view a, b;
    int order; // compareNoCase's sign
  };
  const Case cases[] = {
      {"README.TXT", "readme.txt", 0},
      {"a", "B", -1},
      {"Z", "a", 1},        // folded, "z" sorts after "a"
      {"ab", "AB\x01", -1}, // a prefix sorts first
      {"_", "a", -1},       // "_" (0x5F) sorts before the folded letters, not between the cases
      {"\xC4", "\xE4", -1}, // Latin-1 letters are not ASCII: no folding
      {"\xFF", "a", 1},     // bytes compare unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
    EXPECT_EQ(ascii::equalsNoCase(c.a, c.b), c.order == 0);
    const int got = ascii::compareNoCase(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.order);
  }
  EXPECT_EQ(ascii::upper("pkback# 1\xE4"), "PKBACK# 1\xE4");
  EXPECT_TRUE(
      ascii::startsWithNoCase("Content-Transfer-Encoding: base64", "content-transfer-ENCODING"));
  EXPECT_FALSE(ascii::startsWithNoCase("begin", "begin 6"));
  EXPECT_TRUE(ascii::endsWithNoCase("LIB.JAR", ".jar"));
  EXPECT_FALSE(ascii::endsWithNoCase("jar", ".jar"));
}

TEST(ByteCore, CivilDaysAgreeWithTheCLibrary) {
  struct Case {
    int y, m, d;
  };
  for (const Case c : {Case{1970, 1, 1}, Case{1899, 12, 30}, Case{1980, 1, 1}, Case{2000, 2, 29},
                       Case{2100, 3, 1}, Case{2107, 12, 31}, Case{1600, 2, 29}}) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    std::tm tm{};
    tm.tm_year = c.y - 1900;
    tm.tm_mon = c.m - 1;
    tm.tm_mday = c.d;
    const std::int64_t days = dos::daysFromCivil(c.y, c.m, c.d);
    EXPECT_EQ(days * 86400, std::int64_t(timegm(&tm)));
    int y = 0, m = 0, d = 0;
    dos::civilFromDays(days, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  EXPECT_DOUBLE_EQ(dos::unixTimeToDate(0), 25569.0);
  EXPECT_DOUBLE_EQ(dos::unixTimeToDate(43200), 25569.5);
}

TEST(ByteCore, DosDateTimesBothWaysInLocalTime) {
  // A zone with daylight saving, so that the offset of the moment itself must be taken.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  auto pack = [](int y, int mo, int d, int h, int mi, int s) {
    return (std::uint32_t(y - 1980) << 25) | (std::uint32_t(mo) << 21) | (std::uint32_t(d) << 16) |
           (std::uint32_t(h) << 11) | (std::uint32_t(mi) << 5) | std::uint32_t(s / 2);
  };
  struct Case {
    int y, mo, d, h, mi, s;
  };
  for (const Case c : {Case{1980, 1, 1, 0, 0, 0}, Case{2021, 7, 14, 13, 5, 58},
                       Case{2021, 12, 31, 23, 59, 58}, Case{2024, 2, 29, 12, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" + std::to_string(c.d));
    std::tm tm{};
    tm.tm_year = c.y - 1900;
    tm.tm_mon = c.mo - 1;
    tm.tm_mday = c.d;
    tm.tm_hour = c.h;
    tm.tm_min = c.mi;
    tm.tm_sec = c.s;
    tm.tm_isdst = -1;
    const std::uint32_t packed = pack(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(dos::dosDateTimeToUnix(packed), std::mktime(&tm));
    EXPECT_EQ(dos::unixToDosDateTime(dos::dosDateTimeToUnix(packed)), packed);
  }
  // Out of range: month 0 and 13, day 0, hour 24, minute 60.
  for (std::uint32_t bad :
       {pack(2000, 1, 1, 0, 0, 0) & ~(15u << 21), pack(2000, 1, 1, 0, 0, 0) | (13u << 21),
        pack(2000, 1, 1, 0, 0, 0) & ~(31u << 16), pack(2000, 1, 1, 24, 0, 0),
        pack(2000, 1, 1, 0, 60, 0)})
    EXPECT_EQ(dos::dosDateTimeToUnix(bad), 0) << std::hex << bad;
  std::tm before{};
  before.tm_year = 79;
  before.tm_mday = 1;
  before.tm_isdst = -1;
  EXPECT_EQ(dos::unixToDosDateTime(std::mktime(&before)), pack(1980, 1, 1, 0, 0, 0));
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();

  // Validity: each month's own length, February 29th in leap years only.
  struct Valid {
    int y, mo, d;
    bool ok;
  };
  for (const Valid v :
       {Valid{2000, 2, 29, true}, Valid{2100, 2, 29, false}, Valid{2023, 2, 29, false},
        Valid{2023, 4, 31, false}, Valid{2023, 12, 31, true}, Valid{2023, 1, 0, false}}) {
    SCOPED_TRACE(std::to_string(v.y) + "-" + std::to_string(v.mo) + "-" + std::to_string(v.d));
    EXPECT_EQ(dos::isValid(dos::split(pack(v.y, v.mo, v.d, 0, 0, 0))), v.ok);
  }
}

TEST(ByteCore, ArchiveNamesTreatBothSlashesAsSeparators) {
  EXPECT_EQ(names::withSlashes("a\\b/c\\"), "a/b/c/");
  struct Case {
    std::string_view name, last, folder, ext;
    bool dot;
  };
  const Case cases[] = {
      {"dir/sub/file.tar.gz", "file.tar.gz", "dir/sub/", "gz", true},
      {"file", "file", "", "", false},
      {"dir.d/file", "file", "dir.d/", "", false},
      {"dir/", "", "dir/", "", false},
      {"name.", "name.", "", "", true},
      {"a.b\\c", "a.b\\c", "", "", true}, // extension stops at either separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(names::lastComponent(c.name), c.last);
    EXPECT_EQ(names::folderPart(c.name), c.folder);
    EXPECT_EQ(names::extension(c.name), c.ext);
    EXPECT_EQ(names::hasDot(c.name), c.dot);
  }
}
