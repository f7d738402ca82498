#include "archive/engine/listing.h"

#include "archive/engine/formats/format.h"
#include "platform/archive_names.h"
#include "platform/ascii.h"
#include "platform/dos_time.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace quintex::archive {

namespace {

bool decodeDos(std::uint32_t v, double& out) {
  const dos::DateTimeParts p = dos::split(v);
  if (!dos::isValid(p)) return false;
  out = double(dos::daysFromCivil(p.year, p.month, p.day) + dos::kDaysFrom1899To1970) +
        (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
  return true;
}

template <std::size_t N>
std::string pick(const std::array<const char*, N>& table, std::uint32_t index) {
  return index < N ? table[index] : "Unsupported";
}

} // namespace

std::string deflateText(const char* base, std::uint16_t w) {
  static constexpr char kSuffix[] = {'N', 'X', 'F', 'S'};
  // The whole flag word decides: an odd word or one above 6 is the normal setting.
  char s = (w <= 6 && w % 2 == 0) ? kSuffix[w / 2] : 'N';
  return std::string(base) + s;
}

double dosDateTimeToDate(std::uint32_t v) {
  double out = 0;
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
  dos::civilFromDays(whole - dos::kDaysFrom1899To1970, c.year, c.month, c.day);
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
  const std::string_view ext = names::extension(name);
  if (ext.empty()) return "File";
  return ascii::upper(ext) + " File";
}

bool maskMatches(std::string_view mask, std::string_view name) {
  using ascii::toLower;
  // Greedy match with one backtrack point: linear in practice, never exponential.
  std::size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || toLower(mask[m]) == toLower(name[n]))) {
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

std::string methodText(const MethodContext& c) {
  const std::uint32_t m = c.method;
  switch (c.type) {
  case atAce:
  case atAceExe:
    return pick(std::array{"Fastest", "Fast", "Normal", "Good", "Best"}, m);
  case atArc:
  case atArcExe:
    if (m >= 1 && m <= 11)
      return pick(std::array{"Stored", "Stored", "Packed", "Squeezed", "Crunched", "Crunched",
                             "Squashed", "Pack10", "Pack11", "Pack12", "Stored"},
                  m - 1);
    return c.isDirectory ? "<Dir>" : "Unsupported";
  case atArj:
  case atArjExe:
    if (m <= 3) return pick(std::array{"Stored", "Most", "2nd Most", "2nd Fast"}, m);
    return c.isDirectory ? "<Dir>" : "Unsupported";
  case atBh:
  case atBhExe:
    if (m == 8) return deflateText("DFLT-", c.flags);
    return pick(std::array{"Stored", "Fused1", "Deflate", "Fused3"}, m);
  case atCab:
  case atCabExe: {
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
  case atLha:
  case atLhaExe:
  case atLzh:
  case atLzhExe:
    if (m == '0') return "Stored";
    if (m >= '1' && m <= '7') return "Frozen-" + std::to_string(m - '0');
    if (m == 'd') return "<Dir>";
    return "Unsupported";
  case atPak:
  case atPakExe:
    if (m >= 2 && m <= 11)
      return pick(std::array{"Stored", "RLE", "Squeezed", "FixedLen", "FixedLen", "FixedLen",
                             "Varible", "Varible", "Crushed", "Distill"},
                  m - 2);
    return "Unsupported";
  case atRar:
  case atRarExe:
    if (c.isDirectory) return "<Dir>";
    if (m >= 48 && m <= 53)
      return pick(std::array{"Stored", "Fastest", "Fast", "Normal", "Good", "Best"}, m - 48);
    return "Unsupported";
  case atTar:
    if (m == 0) return "Tarred";
    return c.hasFilePart ? "Unsupported" : "<Dir>";
  case atZoo:
    return pick(std::array{"Stored", "Fastest", "Greatest"}, m);
  case atB64:
  case atUUE:
    return "";
  default:
    // The formats of the registry give their own texts.
    if (const FormatEntry* f = findFormat(c.type); f && f->methodText)
      return f->methodText(m, c.flags, c.isDirectory);
    return "Unsupported";
  }
}

} // namespace quintex::archive
