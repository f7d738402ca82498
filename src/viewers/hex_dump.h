#pragma once
// The plain-text hex dump of a file: one line per 16 bytes, each byte as two upper-case hex
// digits and a blank, every line ended by CR LF; no offsets, no characters, no header.
// "41 0A FF" + CR LF is the whole dump of the three bytes 41 0A FF.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quintex::viewers {

enum class HexDumpStatus {
  Ok,
  SourceNotOpened, // nothing was written; the dialog says "Failed to open this file!"
  Failed,          // reading or writing failed midway; `message` names the file and reason
};

struct HexDumpResult {
  HexDumpStatus status = HexDumpStatus::Ok;
  std::string message;
};

// Dumps the file `srcPath` into `dstPath`, which is replaced safely (temporary file, then
// rename): on any failure an existing `dstPath` is left as it was. The source is opened
// before the target is touched, so an unreadable source creates no file.
HexDumpResult WriteHexDump(const std::string& srcPath, const std::string& dstPath);

// Same, writing to an open descriptor (standard output); `dstName` only names it in messages.
HexDumpResult WriteHexDumpToFd(const std::string& srcPath, int dstFd, const std::string& dstName);

// Bytes of dump text for a source of `size` bytes.
std::uint64_t hexDumpSize(std::uint64_t size);

// Formats `n` bytes that start at a multiple of 16 in the file into `out`, which must hold
// hexDumpSize(n) bytes. Returns the number of bytes of text.
std::size_t formatHexDump(const std::uint8_t* in, std::size_t n, char* out);

} // namespace quintex::viewers
