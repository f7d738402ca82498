#pragma once
// TAR headers (POSIX ustar, the GNU and pax extensions): 512-byte records; name 0 (100),
// mode 100 (8), uid 108, gid 116, size 124 (12), mtime 136 (12), checksum 148 (8), type 156,
// link name 157 (100), magic 257 ("ustar\0" POSIX, "ustar  \0" GNU), prefix 345 (155, POSIX
// only). Numbers are octal text, or base-256 when the first byte has its high bit set (GNU).
// Type "L" and "K" records carry the next member's long name and link name as data; "x"
// records carry pax "length key=value\n" records for the next member, "g" for all later ones.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quintex::archive {

inline constexpr std::size_t kTarBlock = 512;

// A numeric field: octal (blanks and NULs around the digits) or base-256; nullopt when it
// holds neither.
std::optional<std::uint64_t> tarNumber(const std::uint8_t* field, std::size_t len);

// The header's checksum field (octal), or nullopt.
std::optional<std::uint32_t> tarStoredChecksum(const std::uint8_t* h);
// Whether the stored checksum equals the sum of the header's bytes with the field taken as
// blanks (unsigned, or signed as some old programs summed).
bool tarChecksumHolds(const std::uint8_t* h);

// A zero-ended text field.
std::string_view tarText(const std::uint8_t* field, std::size_t len);

// The pax values the walk uses.
struct PaxValues {
  std::optional<std::string> path, linkpath;
  std::optional<std::uint64_t> size;
  std::optional<std::int64_t> mtime;
  void merge(const PaxValues& o) {
    if (o.path) path = o.path;
    if (o.linkpath) linkpath = o.linkpath;
    if (o.size) size = o.size;
    if (o.mtime) mtime = o.mtime;
  }
};
// Reads pax records; a malformed record ends the reading (the values before it stay).
void parsePax(std::string_view data, PaxValues& out);

} // namespace quintex::archive
