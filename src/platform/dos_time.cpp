#include "platform/dos_time.h"

namespace quintex::dos {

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
