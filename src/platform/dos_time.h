#pragma once
// MS-DOS date and time (the 32-bit form: date in the high half, 2-second steps, years from
// 1980, local time), the civil calendar arithmetically (no time zone file read per call), Unix
// time and the listing's date (days since 30 December 1899).
#include <cstdint>
#include <ctime>

namespace quintex::dos {

struct DateTimeParts {
  int year, month, day, hour, minute, second;
};

// The fields of a DOS date-time as stored, unchecked.
constexpr DateTimeParts split(std::uint32_t v) {
  return {1980 + int(v >> 25), int((v >> 21) & 15), int((v >> 16) & 31),
          int((v >> 11) & 31), int((v >> 5) & 63),  int(v & 31) * 2};
}

// Inline: a listing converts every member's date.
constexpr bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Whether the fields name a real moment: a month's own number of days, February 29th only in
// a leap year, hours to 23, minutes and seconds to 59.
constexpr bool isValid(const DateTimeParts& p) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (p.month < 1 || p.month > 12 || p.day < 1) return false;
  if (p.day > kDays[p.month - 1] + (p.month == 2 && isLeap(p.year))) return false;
  return p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar, and back.
constexpr std::int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

constexpr void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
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

inline constexpr std::int64_t kDaysFrom1899To1970 = 25569;

// A DOS date-time as Unix time, read as local time; 0 when the month is not 1-12, the day 0,
// or the time out of range (days past a month's end roll into the next month).
std::time_t dosDateTimeToUnix(std::uint32_t dosDateTime);
// Unix time as a local DOS date-time; times before 1980 give 1 January 1980 00:00:00, after
// 2107 the last second of 2107.
std::uint32_t unixToDosDateTime(std::time_t t);
// Unix time as days since 30 December 1899 (UTC).
double unixTimeToDate(std::int64_t t);

} // namespace quintex::dos
