#pragma once
// The gzip family: gzip (RFC 1952, 1F 8B, and the older 1F 9E), Unix compress (1F 9D) and
// the pack and SCO variants that are only listed (1F 1E, 1F A0, 25 21). One member per file.
//   gzip.cpp    the entry, the walk (the listing's one member)
//   ungzip.cpp  TUnGZip: the output name and date, Deflate or LZW, the nested TAR
// The decoders are decoders/gunzip (container + our inflater) and decoders/unlzw.
#include <cstdint>
#include <ctime>
#include <string>

#include "archive/engine/decoders/gunzip.h"
#include "archive/engine/formats/format.h"

namespace quintex::archive {

extern const FormatEntry kGzipFormat;

class FileReader;
class TZipCommon;

// What the walk and the extractor both read of a gzip-family file.
struct GzipFileInfo {
  std::uint8_t magic[2] = {};
  bool gzip = false;       // 1F 8B or 1F 9E: a gzip header was read
  bool headerRead = false; // the whole header was there
  GzipHeader header;
  std::uint32_t trailerCrc = 0, trailerSize = 0;
  std::uint64_t fileSize = 0;
};
bool readGzipFileInfo(FileReader& file, GzipFileInfo& info);

// The member the listing shows and the extractor writes: name, sizes, date, attributes.
MemberRecord gzipMember(const TZipCommon& c, const GzipFileInfo& info);

} // namespace quintex::archive
