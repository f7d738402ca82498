#pragma once
// Uuencoded, xxencoded and MIME Base64 files. The listing searches the first 32768 bytes line by
// line for "begin 6"/"begin 7" lines (the name follows the mode) and for Base64 attachments (a
// "Content-Transfer-Encoding: Base64" line and a "Content-Disposition: ...; filename=" line
// of one part header, in either order and any letter case); every name found is a member with
// the encoded file's own date and size.
//   uue.cpp       the scan, the entries (uuencoded files are extracted, Base64 files listed)
//   uudecode.cpp  TUUDecode with the line decoders of decoders/uu_lines
#include <cstdint>
#include <string>
#include <vector>

#include "archive/engine/decoders/uu_lines.h"
#include "archive/engine/formats/format.h"

namespace quintex::archive {

extern const FormatEntry kUueFormat;
extern const FormatEntry kBase64Format;

class FileReader;

struct EncodedMember {
  std::string rawName;       // as in the file, at most 255 bytes
  std::uint64_t linePos = 0; // the "begin" line, or the part header's first line
  bool base64 = false;
};
inline constexpr std::size_t kEncodedScanBytes = 32768;
std::vector<EncodedMember> scanEncodedFile(FileReader& file);

} // namespace quintex::archive
