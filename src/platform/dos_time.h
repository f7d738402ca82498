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

// Whether the fields name a real moment: a month's own number of days, February 29th only in
// a leap year, hours to 23, minutes and seconds to 59.
bool isValid(const DateTimeParts& p);

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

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
