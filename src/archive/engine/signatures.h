#pragma once
// The signature table of the type detection: four bytes at a position, looked up as data.
#include <cstdint>

#include "archive/engine/arc_type.h"

namespace quintex::archive {

enum class ClassifyMode : std::uint8_t { Plain, Exe };

// What the detector has to do beyond taking the type: the ZIP-family pairs that need a look at
// the drive (and, for a file that starts with a central header, the directory search).
enum class ZipFollowUp : std::uint8_t { None, DriveCheck, DriveCheckThenSearch };

struct Classification {
  TArcType type = atNA;         // atNA: no type
  std::int64_t fixedStart = -1; // >= 0: the archive starts there, not at the bytes' position
  ZipFollowUp followUp = ZipFollowUp::None;
};

Classification classifySignature(const std::uint8_t bytes[4], ClassifyMode mode);

} // namespace quintex::archive
