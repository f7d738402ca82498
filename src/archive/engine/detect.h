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
#include "archive/engine/formats/zip/zip_crypt.h"
#include "archive/engine/formats/zip/zip_records.h"

namespace quintex::archive {

// ZipLayout flags.
enum : std::uint8_t {
  zlLocalWalk = 1,    // walk local headers from HeaderStart
  zlCentralFound = 2, // a central header is at the computed position
  zlEndRecord = 4,
  zlZip64Locator = 8,
  zlZip64Record = 16,
};

// What detection found: the type, where the first header lies, the ZIP layout flags and what
// the ZIP directory search read on the way.
struct DetectedArchive {
  TArcType ArcType = atNA;
  std::uint64_t ArchiveSize = 0;
  std::int64_t HeaderStart = -1;
  std::uint8_t ZipLayout = 0;
  ZipDirectoryInfo zip;
};

struct DetectionContext {
  std::string archiveName; // for the ".jar" rule
  DriveQuery driveQuery;   // the drive check
  ZipKeys seedHeaderKeys = kDefaultSeedHeaderKeys;
  std::function<void(int code, const std::string& extended)> reportError;
};

// The detection over an open file. Reading the file reports no progress; an error of the ZIP
// directory search goes to ctx.reportError.
DetectedArchive GetArcType(FileReader& file, const DetectionContext& ctx);
// The same over the file at `path`, read through a small reader of its own; a file that does
// not open gives the default result (atNA). `bytesRead`, when given, receives the bytes the
// detection fetched.
DetectedArchive GetArcType(const std::string& path, const DetectionContext& ctx,
                           std::uint64_t* bytesRead = nullptr);

} // namespace quintex::archive
