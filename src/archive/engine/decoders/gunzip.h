#pragma once
// The gzip container (RFC 1952) around Deflate data, and the decoder of a whole gzip file:
// every member in turn into one output, each checked against its own trailer.
//
// Member layout: 1F 8B (or the older 1F 9E), method, flags, MTIME (4, little-endian), extra
// flags, OS; then with flag bit 2 the extra field (2-byte length and its bytes), with bit 3 the
// zero-terminated name, with bit 4 the zero-terminated comment; then Deflate data, then the
// trailer: CRC-32 and the size modulo 2^32 of the member's output. Bit 1 (a part of a
// multi-part file, in the older program's meaning) and bit 5 (encrypted) are refused.
#include <cstdint>
#include <string>

#include "archive/engine/decoders/stage.h"

namespace quintex::archive {

struct GzipHeader {
  std::uint8_t magic[2] = {};
  std::uint8_t method = 0;
  std::uint8_t flags = 0;
  std::uint32_t mtime = 0;
  std::uint8_t extraFlags = 0, os = 0;
  std::string name;       // raw bytes, at most 255 kept
  std::string comment;    // raw bytes, at most 32767 kept
  std::uint64_t size = 0; // bytes of the header up to the data
};

enum : std::uint8_t {
  kGzFlagMultiPart = 0x02,
  kGzFlagExtra = 0x04,
  kGzFlagName = 0x08,
  kGzFlagComment = 0x10,
  kGzFlagEncrypted = 0x20,
};

// Reads a header through `next` (a byte, or -1 at the end). False when the input ends inside
// it. Does not judge the magic or the flags.
template <typename NextByte>
bool readGzipHeader(NextByte next, GzipHeader& h) {
  int b[10];
  for (int& v : b)
    if ((v = next()) < 0) return false;
  h.magic[0] = std::uint8_t(b[0]);
  h.magic[1] = std::uint8_t(b[1]);
  h.method = std::uint8_t(b[2]);
  h.flags = std::uint8_t(b[3]);
  h.mtime = std::uint32_t(b[4]) | std::uint32_t(b[5]) << 8 | std::uint32_t(b[6]) << 16 |
            std::uint32_t(b[7]) << 24;
  h.extraFlags = std::uint8_t(b[8]);
  h.os = std::uint8_t(b[9]);
  h.size = 10;
  h.name.clear();
  h.comment.clear();
  if (h.flags & kGzFlagExtra) {
    const int lo = next(), hi = next();
    if (lo < 0 || hi < 0) return false;
    h.size += 2;
    for (int n = lo | hi << 8; n > 0; --n, ++h.size)
      if (next() < 0) return false;
  }
  auto zstring = [&](std::string& out, std::size_t keep) {
    for (;;) {
      const int c = next();
      if (c < 0) return false;
      ++h.size;
      if (c == 0) return true;
      if (out.size() < keep) out += char(c);
    }
  };
  if ((h.flags & kGzFlagName) && !zstring(h.name, 255)) return false;
  if ((h.flags & kGzFlagComment) && !zstring(h.comment, 32767)) return false;
  return true;
}

inline bool isGzipMagic(std::uint8_t a, std::uint8_t b) {
  return a == 0x1F && (b == 0x8B || b == 0x9E);
}

struct GunzipResult {
  int error = 0;        // 0, or the numbered error that ended it (25264, 25290, 25326)
  bool ok = false;      // every member decoded and matched its trailer
  unsigned members = 0; // members decoded completely
  std::uint64_t written = 0;
};

// Decodes every member of a gzip file from its first byte. Stops quietly at the end of the
// input or at bytes behind a member that are not a gzip header (trailing zeros, garbage). A
// member whose data is damaged, cut short or disagrees with its trailer ends it with ok false.
GunzipResult gunzip(Source& in, Sink& out);

// The decoder stage over a whole gzip file: a damaged file ends the member with MemberError;
// 25264, 25290 and 25326 are raised with their codes.
void Gunzip(Source& in, Sink& out, const DecodeParams& params);

} // namespace quintex::archive
