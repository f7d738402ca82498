#pragma once
// Type detection: which archive format a file holds and where its first header lies. One
// ordered procedure; its order decides the results, so it is not split per format. The
// signature table it consults is data (signatures.cpp).
#include <cstdint>
#include <functional>
#include <string>

#include "archive/engine/arc_type.h"
#include "archive/engine/drive.h"
#include "archive/engine/file_reader.h"
#include "archive/engine/zip_crypt.h"
#include "archive/engine/zip_records.h"

namespace quintex::archive {

// ZipLayout flags.
enum : std::uint8_t {
  zlLocalWalk = 1,       // walk local headers from HeaderStart
  zlCentralFound = 2,    // a central header is at the computed position
  zlEndRecord = 4,
  zlZip64Locator = 8,
  zlZip64Record = 16,
};

// What detection leaves for the directory walk and the extractors.
struct ArchiveState {
  TArcType ArcType = atNA;
  std::uint64_t ArchiveSize = 0;
  std::int64_t HeaderStart = -1;
  std::uint8_t ZipLayout = 0;

  std::int64_t EndRecordPos = -1;
  ZipEndRecord EndRecord;
  Zip64Locator Zip64Loc;
  Zip64EndRecord Zip64End;
  std::string ArchiveComment;        // raw bytes behind the end record
  bool HaveFirstCentral = false;
  ZipCentralHeader FirstCentral;     // as read (deciphered)
  bool HaveFirstLocal = false;
  ZipLocalHeader FirstLocal;
  // Added to the local header offsets the central directory stores, for archives with data
  // (a self-extractor's program) in front that were not adjusted to it.
  std::int64_t OffsetAdjust = 0;
};

struct DetectionContext {
  std::string archiveName;                 // for the ".jar" rule
  DriveQuery driveQuery;                   // the drive check
  ZipKeys seedHeaderKeys = kDefaultSeedHeaderKeys;
  std::function<void(int code, const std::string& extended)> reportError;
};

// Runs the detection over an open file and fills `state`; returns the type.
TArcType detectArchive(FileReader& file, const DetectionContext& ctx, ArchiveState& state);

} // namespace quintex::archive
