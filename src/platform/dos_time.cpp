#include "platform/dos_time.h"

namespace quintex::dos {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

bool isValid(const DateTimeParts& p) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (p.month < 1 || p.month > 12 || p.day < 1) return false;
  if (p.day > kDays[p.month - 1] + (p.month == 2 && isLeap(p.year))) return false;
  return p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

std::int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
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

std::time_t dosDateTimeToUnix(std::uint32_t dos) {
  const DateTimeParts p = split(dos);
  if (p.month < 1 || p.month > 12 || p.day == 0 || p.hour > 23 || p.minute > 59 || p.second > 59)
    return 0;
  const std::int64_t days = daysFromCivil(p.year, p.month, p.day);
  const std::time_t asUtc = std::time_t(days * 86400 + p.hour * 3600 + p.minute * 60 + p.second);
  // DOS times are local: take the zone's offset at that moment (checked once more across a
  // daylight-saving change).
  std::tm tm{};
  localtime_r(&asUtc, &tm);
  std::time_t t = asUtc - tm.tm_gmtoff;
  localtime_r(&t, &tm);
  return asUtc - tm.tm_gmtoff;
}

std::uint32_t unixToDosDateTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  const int year = tm.tm_year + 1900;
  if (year < 1980) return (1u << 21) | (1u << 16);
  if (year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  return (std::uint32_t(year - 1980) << 25) | (std::uint32_t(tm.tm_mon + 1) << 21) |
         (std::uint32_t(tm.tm_mday) << 16) | (std::uint32_t(tm.tm_hour) << 11) |
         (std::uint32_t(tm.tm_min) << 5) | std::uint32_t(tm.tm_sec / 2);
}

double unixTimeToDate(std::int64_t t) { return double(t) / 86400.0 + double(kDaysFrom1899To1970); }

} // namespace quintex::dos
