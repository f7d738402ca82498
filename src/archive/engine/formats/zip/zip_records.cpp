/*
 * Recognises ZIP signatures and copies little-endian records from byte buffers into plain structs.
 * The fixed-size parsers check neither length nor signature, so the caller first picks the record
 * with the signature functions, reads it in full and deciphers it where needed. The extra field is
 * the exception: it has a variable length, so its parser checks each block against the bytes given
 * and notes whether the blocks fill the field.
 */
#include "archive/engine/formats/zip/zip_records.h"

#include <cstring>

namespace quintex::archive {

SigKind headerSigKind(const std::uint8_t* s, std::uint8_t third, std::uint8_t fourth) {
  // The second byte alone tells the variants apart; the caller's third and fourth bytes choose
  // between local and central headers.
  if (s[0] != 'P' || s[2] != third || s[3] != fourth) return SigKind::None;
  switch (s[1]) {
  case 'K':
    return SigKind::Plain;
  case 'L':
    return SigKind::Encrypted;
  case 'M':
    return SigKind::PlainOtherLayout;
  case 'N':
    return SigKind::EncryptedOtherLayout;
  default:
    return SigKind::None;
  }
}

std::size_t endRecordSigSize(const std::uint8_t* p, bool* encrypted) {
  // On a return of 0 *encrypted is left as it was, so it means something only with a nonzero size.
  if (p[0] != 'P' || p[2] != 0x05 || p[3] != 0x06) return 0;
  switch (p[1]) {
  case 'K':
    *encrypted = false;
    return kEndRecordSize;
  case 'L':
    *encrypted = true;
    return kEndRecordSize;
  case '[':
    *encrypted = false;
    return kEngineEndRecordSize;
  case '\\':
    *encrypted = true;
    return kEngineEndRecordSize;
  default:
    return 0;
  }
}

void parseEndRecord(const std::uint8_t* p, ZipEndRecord& r) {
  std::memcpy(r.signature, p, 4);
  r.engine64 = p[1] == '[' || p[1] == '\\';
  r.encrypted = p[1] == 'L' || p[1] == '\\';
  r.thisDisk = le16(p + 4);
  r.cdDisk = le16(p + 6);
  r.entriesThisDisk = le16(p + 8);
  r.totalEntries = le16(p + 10);
  r.cdSize = le32(p + 12);
  if (r.engine64) {
    // The 64-bit offset takes four bytes more, which moves the comment length from byte 20 to byte
    // 24 and makes the record 26 bytes instead of 22.
    r.cdOffset = le64(p + 16);
    r.commentLength = le16(p + 24);
  } else {
    r.cdOffset = le32(p + 16);
    r.commentLength = le16(p + 20);
  }
}

void parseZip64Locator(const std::uint8_t* p, Zip64Locator& l) {
  l.diskWithRecord = le32(p + 4);
  l.recordOffset = le64(p + 8);
  l.totalDisks = le32(p + 16);
}

void parseZip64EndRecord(const std::uint8_t* p, Zip64EndRecord& r) {
  r.recordSize = le64(p + 4);
  r.versionMadeBy = le16(p + 12);
  r.versionNeeded = le16(p + 14);
  r.thisDisk = le32(p + 16);
  r.cdDisk = le32(p + 20);
  r.entriesThisDisk = le64(p + 24);
  r.totalEntries = le64(p + 32);
  r.cdSize = le64(p + 40);
  r.cdOffset = le64(p + 48);
}

void parseLocalHeader(const std::uint8_t* p, ZipLocalHeader& h) {
  std::memcpy(h.signature, p, 4);
  h.versionNeeded = le16(p + 4);
  h.flags = le16(p + 6);
  h.method = le16(p + 8);
  h.dosDateTime = le32(p + 10);
  h.crc = le32(p + 14);
  h.compressedSize = le32(p + 18);
  h.uncompressedSize = le32(p + 22);
  h.nameLength = le16(p + 26);
  h.extraLength = le16(p + 28);
}

void parseCentralHeader(const std::uint8_t* p, ZipCentralHeader& h) {
  std::memcpy(h.signature, p, 4);
  h.versionMadeBy = le16(p + 4);
  h.versionNeeded = le16(p + 6);
  h.flags = le16(p + 8);
  h.method = le16(p + 10);
  h.dosDateTime = le32(p + 12);
  h.crc = le32(p + 16);
  h.compressedSize = le32(p + 20);
  h.uncompressedSize = le32(p + 24);
  h.nameLength = le16(p + 28);
  h.extraLength = le16(p + 30);
  h.commentLength = le16(p + 32);
  h.diskStart = le16(p + 34);
  h.internalAttr = le16(p + 36);
  h.externalAttr = le32(p + 38);
  h.localHeaderOffset = le32(p + 42);
}

void parseExtraField(const std::uint8_t* p, std::size_t n, bool central, std::uint32_t uncompressed,
                     std::uint32_t compressed, std::uint32_t offset, ZipExtra& x) {
  // Clears what an earlier member left, since the walk reuses one ZipExtra.
  x = ZipExtra{};
  std::size_t pos = 0;
  while (pos + 4 <= n) {
    const std::uint16_t id = le16(p + pos);
    const std::size_t size = le16(p + pos + 2);
    const std::uint8_t* d = p + pos + 4;
    // Checked before any block is read, so the cases below need to test only against size. Blocks
    // already taken stay in x.
    if (pos + 4 + size > n) { // runs past the field: the field ends here
      x.tilesExactly = false;
      return;
    }
    switch (id) {
    case 0x0001: {
      x.zip64 = true;
      std::size_t q = 0;
      auto take = [&](std::uint32_t field, std::uint32_t& low, std::uint16_t& high, bool& has) {
        // Values are packed without gaps and present only for header fields that are all ones, so
        // a skipped field must not move q. With only the compressed size at 0xFFFFFFFF, its value
        // is at q = 0.
        if (field != 0xFFFFFFFFu || q + 8 > size) return;
        std::uint64_t v = le64(d + q);
        low = std::uint32_t(v);
        // Keeps bits 32-47 and drops the rest: 0x0000000123456789 gives low 0x23456789 and high 1.
        high = std::uint16_t(v >> 32);
        has = true;
        q += 8;
      };
      // The calls must keep this order, because q carries the read position from one to the next.
      take(uncompressed, x.uncompressedLow, x.uncompressedHigh, x.hasUncompressed);
      take(compressed, x.compressedLow, x.compressedHigh, x.hasCompressed);
      if (central) take(offset, x.offsetLow, x.offsetHigh, x.hasOffset);
      break;
    }
    case 0x9901:
      // The fields read below end at byte 7; a shorter block is passed over and aes stays false.
      if (size >= 7) {
        x.aes = true;
        x.aesVersion = le16(d);
        x.aesVendor = le16(d + 2);
        x.aesStrength = d[4];
        x.aesMethod = le16(d + 5);
      }
      break;
    case 0x0017:
      x.strongEncryption = true;
      x.strongEncryptionHeader.assign(reinterpret_cast<const char*>(d), size);
      break;
    case 0x0064:
      // Read (4 bytes local, 6 central) and not used.
      break;
    case 0x7075:
      // One version byte and a four-byte CRC come before the name, so a block of exactly 5 bytes
      // gives an empty name.
      if (size >= 5 && d[0] == 1) {
        x.unicodePath = true;
        x.unicodePathCrc = le32(d + 1);
        x.unicodePathName.assign(reinterpret_cast<const char*>(d + 5), size - 5);
      }
      break;
    default:
      break;
    }
    pos += 4 + size;
  }
  // One to three bytes too few for a block header can be left over here; an empty field counts as
  // filled.
  if (pos != n) x.tilesExactly = false;
}

} // namespace quintex::archive
