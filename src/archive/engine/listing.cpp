#include "archive/engine/listing.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace quintex::archive {

namespace {

// Days from 30 December 1899 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468 + 25569;  // 25569: 1899-12-30 to 1970-01-01
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z -= 25569;
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400) + (m <= 2);
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool decodeDos(std::uint32_t v, double& out) {
  const int sec = int(v & 31) * 2, min = int((v >> 5) & 63), hour = int((v >> 11) & 31);
  const int day = int((v >> 16) & 31), month = int((v >> 21) & 15), year = 1980 + int(v >> 25);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  if (day > kDays[month - 1] + (month == 2 && isLeap(year))) return false;
  if (hour > 23 || min > 59 || sec > 59) return false;
  out = double(daysFromCivil(year, month, day)) + (hour * 3600 + min * 60 + sec) / 86400.0;
  return true;
}

std::string deflateText(const char* base, std::uint16_t w) {
  static constexpr char kSuffix[] = {'N', 'X', 'F', 'S'};
  // The whole flag word decides: an odd word or one above 6 is the normal setting.
  char s = (w <= 6 && w % 2 == 0) ? kSuffix[w / 2] : 'N';
  return std::string(base) + s;
}

std::string zipMethodOnce(std::uint16_t m, std::uint16_t w, bool isDirectory) {
  switch (m) {
  case 0: return "Stored";
  case 1: return "Shrunk";
  case 2: case 3: case 4: case 5: return "Reduce-" + std::to_string(m - 1);
  case 6: return "Imploded";
  case 7: return "Tokened";
  case 8: return deflateText("DFLT-", w);
  case 9: return deflateText("DFLT-64", w);
  case 10: return "DCL-implode";
  default: return isDirectory ? "<Dir>" : "Unsupported";
  }
}

template <std::size_t N>
std::string pick(const std::array<const char*, N>& table, std::uint32_t index) {
  return index < N ? table[index] : "Unsupported";
}

} // namespace

double dosDateTimeToDate(std::uint32_t v) {
  double out;
  if (v < kDosDateTimeFloor || !decodeDos(v, out)) decodeDos(kDosDateTimeFloor, out);
  return out;
}

CalendarTime dateToCalendar(double date) {
  CalendarTime c{};
  double days = std::floor(date);
  long long secs = std::llround((date - days) * 86400.0);
  long long whole = (long long)days;
  if (secs >= 86400) {
    secs -= 86400;
    ++whole;
  }
  civilFromDays(whole, c.year, c.month, c.day);
  c.hour = int(secs / 3600);
  c.minute = int(secs / 60 % 60);
  c.second = int(secs % 60);
  return c;
}

std::string formatListingDate(double date) {
  CalendarTime c = dateToCalendar(date);
  int h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d %s", c.month, c.day,
                ((c.year % 100) + 100) % 100, h12, c.minute, c.hour < 12 ? "am" : "pm");
  return buf;
}

std::uint32_t computeRatio(std::uint64_t u, std::uint64_t p) {
  if (u == 0 || p >= u) return 0;
  const unsigned __int128 num = (unsigned __int128)(u - p) * 100;
  std::uint64_t q = std::uint64_t(num / u);
  const unsigned __int128 r2 = (num % u) * 2;
  if (r2 > u || (r2 == u && (q & 1))) ++q;
  return std::uint32_t(q);
}

std::string attrToString(std::uint32_t a, char fill, bool unixForm) {
  if (!unixForm) {
    std::string s(5, fill);
    if (a & 32) s[0] = 'a';
    if (a & 16) s[0] = 'd';
    if (a & 1) s[1] = 'r';
    if (a & 4) s[2] = 's';
    if (a & 2) s[3] = 'h';
    if (a & 16384) s[3] = 'e';
    return s;
  }
  std::string s(10, fill);
  if (a & 16384) s[0] = 'd';
  static constexpr std::uint32_t kBits[9] = {256, 128, 64, 32, 16, 8, 4, 2, 1};
  static constexpr char kLetters[3] = {'r', 'w', 'x'};
  for (int i = 0; i < 9; ++i)
    if (a & kBits[i]) s[1 + i] = kLetters[i % 3];
  if (a & 2048) s[3] = (a & 64) ? 's' : 'S';
  if (a & 1024) s[6] = (a & 8) ? 's' : 'S';
  return s;
}

std::string defaultFileType(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == last.size()) return "File";
  std::string ext(last.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return ext + " File";
}

bool maskMatches(std::string_view mask, std::string_view name) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  // Greedy match with one backtrack point: linear in practice, never exponential.
  std::size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || lower(mask[m]) == lower(name[n]))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string zipMethodText(std::uint16_t method, std::uint16_t flags, bool hasAes,
                          std::uint16_t aesMethod, bool isDirectory) {
  if (method == 99) {
    if (!hasAes || aesMethod == 99) return "Unsupported";
    return zipMethodOnce(aesMethod, flags, isDirectory);
  }
  return zipMethodOnce(method, flags, isDirectory);
}

std::string methodText(const MethodContext& c) {
  const std::uint32_t m = c.method;
  switch (c.type) {
  case atAce: case atAceExe:
    return pick(std::array{"Fastest", "Fast", "Normal", "Good", "Best"}, m);
  case atArc: case atArcExe:
    if (m >= 1 && m <= 11)
      return pick(std::array{"Stored", "Stored", "Packed", "Squeezed", "Crunched", "Crunched",
                             "Squashed", "Pack10", "Pack11", "Pack12", "Stored"},
                  m - 1);
    return c.isDirectory ? "<Dir>" : "Unsupported";
  case atArj: case atArjExe:
    if (m <= 3) return pick(std::array{"Stored", "Most", "2nd Most", "2nd Fast"}, m);
    return c.isDirectory ? "<Dir>" : "Unsupported";
  case atBh: case atBhExe:
    if (m == 8) return deflateText("DFLT-", c.flags);
    return pick(std::array{"Stored", "Fused1", "Deflate", "Fused3"}, m);
  case atCab: case atCabExe: {
    const std::uint32_t n = m & 15;
    if (n <= 3) return pick(std::array{"Stored", "MsZIP", "Quantum", "Lzx"}, n);
    return "Lzx" + std::to_string(n);
  }
  case atGZip:
    if (m == 0) return "Stored";
    if (m == 8) return "Deflate";
    if (m == 144) return "LzwMAGIC";
    if (c.fileMagic[0] == 0x1F && c.fileMagic[1] == 0x1E) return "PackMAGIC";
    if (c.fileMagic[0] == 0x1F && c.fileMagic[1] == 0xA0) return "LzhMAGIC";
    return "Unsupported";
  case atHA:
    if (m <= 2) return pick(std::array{"Cpy", "Asc", "HSC"}, m);
    if (m == 14) return "<Dir>";
    if (m == 15) return "Special";
    return "Unsupported";
  case atLha: case atLhaExe: case atLzh: case atLzhExe:
    if (m == '0') return "Stored";
    if (m >= '1' && m <= '7') return "Frozen-" + std::to_string(m - '0');
    if (m == 'd') return "<Dir>";
    return "Unsupported";
  case atPak: case atPakExe:
    if (m >= 2 && m <= 11)
      return pick(std::array{"Stored", "RLE", "Squeezed", "FixedLen", "FixedLen", "FixedLen",
                             "Varible", "Varible", "Crushed", "Distill"},
                  m - 2);
    return "Unsupported";
  case atRar: case atRarExe:
    if (c.isDirectory) return "<Dir>";
    if (m >= 48 && m <= 53)
      return pick(std::array{"Stored", "Fastest", "Fast", "Normal", "Good", "Best"}, m - 48);
    return "Unsupported";
  case atTar:
    if (m == 0) return "Tarred";
    return c.hasFilePart ? "Unsupported" : "<Dir>";
  case atZoo:
    return pick(std::array{"Stored", "Fastest", "Greatest"}, m);
  case atB64: case atUUE:
    return "";
  default:
    if (ZipFamily_ArcType.contains(c.type))
      return zipMethodText(std::uint16_t(m), c.flags, false, 0, c.isDirectory);
    return "Unsupported";
  }
}

} // namespace quintex::archive
