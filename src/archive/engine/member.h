#pragma once
// One archive member as a format's walk yields it: what the directory reader turns into the
// listing record and what the extractors' member step writes to a file. The walk fills every
// field the listing shows exactly as its format's rules say, so neither consumer needs to
// know the format.
#include <cstdint>
#include <string>

namespace quintex::archive {

enum class CheckKind : std::uint8_t { None, Crc32, Crc16 };

struct MemberRecord {
  std::string name;      // UTF-8; folders separated by "/"
  bool isFolder = false; // extracted as a folder, not a file
  bool counted = true;   // counts in the reader's number of members

  std::uint64_t packedSize = 0; // stored bytes (encryption overhead included)
  std::uint64_t unpackedSize = 0;
  std::uint64_t shownPackedSize = 0; // the listing's packed size
  std::uint8_t ratio = 0;            // the listing's ratio

  CheckKind checkKind = CheckKind::None;
  std::uint32_t checkValue = 0;
  std::uint32_t dosDateTime = 0; // MS-DOS date and time, date in the high half

  std::uint32_t attributes = 0; // as listed (Windows form; 16 marks a folder)
  std::uint32_t dosAttr = 0;    // applied on extraction (1 read-only, 0x20 archive)
  std::uint32_t unixMode = 0;   // rwx bits to apply on extraction; 0: none stored
  std::uint16_t internalAttr = 0;
  std::uint16_t versionMadeBy = 0;
  std::uint16_t versionNeeded = 0;
  std::uint8_t hostSystem = 0;

  std::uint16_t method = 0; // as stored
  std::string methodText;
  std::uint16_t flags = 0;
  bool encrypted = false;

  std::int64_t listedOffset = 0; // the offset the listing reports
  std::uint64_t headerPos = 0;   // where the member's own header lies
  std::string comment;           // UTF-8
  std::string volumeName;        // the volume that holds the member
};

} // namespace quintex::archive
