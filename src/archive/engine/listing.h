#pragma once
// The listing record of one archive member, valid while the reader reports it, and the rules
// that turn its fields into text.
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/engine/arc_type.h"

namespace quintex::archive {

struct TListingRecord {
  std::string FileName; // UTF-8; folders separated by "/", a directory ends with "/"
  std::uint64_t PackedSize = 0;
  std::uint64_t UnpackedSize = 0;
  std::uint8_t Ratio = 0;
  double FileDate = 0; // days since 30 December 1899
  std::uint32_t ExternalAttr = 0;
  std::uint32_t Crc = 0;
  bool Encrypted = false;
  std::string FileComment; // UTF-8, from at most 32767 stored bytes
  std::string MethodText;
  std::uint16_t MethodCode = 0;
  std::uint16_t VersionMadeBy = 0;
  std::uint16_t VersionNeeded = 0;
  std::uint16_t InternalAttr = 0;
  std::uint8_t HostSystem = 0; // the format's host code where it has one (3 = Unix)
  std::string VolumeName;      // the volume that holds the member

  void clear() { *this = TListingRecord{}; }
};

inline constexpr std::uint32_t kDosDateTimeFloor = 2162720; // 1 January 1980, 00:01:00

// MS-DOS date and time (date in the high 16 bits) as days since 30 December 1899; values
// below the floor and invalid dates give the floor's date-time.
double dosDateTimeToDate(std::uint32_t dosDateTime);

struct CalendarTime {
  int year, month, day, hour, minute, second;
};
CalendarTime dateToCalendar(double date);
// MM/DD/YY hh:mm am|pm, "/" whatever the locale; hours 0 and 12 show as 12.
std::string formatListingDate(double date);

// Percent saved, rounded to the nearest integer with ties to even; 0 when u is 0 or p >= u.
std::uint32_t computeRatio(std::uint64_t unpacked, std::uint64_t packed);

// Windows form (5 characters) or, with unixForm, the Unix form (10 characters).
std::string attrToString(std::uint32_t attr, char fill, bool unixForm);

// The engine's own type name: the upper-case extension and " File", "File" without one.
std::string defaultFileType(std::string_view name);

// "*" any run, "?" one character, everything else itself, ASCII letter case ignored.
bool maskMatches(std::string_view mask, std::string_view name);

// A Deflate method's text: `base` and the level's letter from the flag word (N, X, F, S).
std::string deflateText(const char* base, std::uint16_t flags);

// What the method text of the other formats depends on.
struct MethodContext {
  TArcType type = atNA;
  std::uint32_t method = 0;
  std::uint16_t flags = 0;
  bool isDirectory = false;
  bool hasFilePart = true;        // TAR: the name has a file part
  std::uint8_t fileMagic[2] = {}; // gzip family: the file's first two bytes
};
std::string methodText(const MethodContext& c);

} // namespace quintex::archive
