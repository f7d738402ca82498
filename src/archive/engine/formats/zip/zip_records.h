#pragma once
// ZIP records as the engine reads them (PKWARE APPNOTE 6.3: local header, central directory
// header, end of central directory record, Zip64 locator and end record, extra field blocks),
// plus the engine's own 64-bit end record and the header-encryption signature variants:
//   second signature byte 'K' plain, 'L' enciphered (standard layout); 'M' plain and 'N'
//   enciphered in a layout that is read only when it matches the standard one.
//   End records: PK 05 06 / P[ 05 06 plain, PL 05 06 / P\ 05 06 enciphered.
// All fields little-endian. Parsing works on byte buffers the caller has read in full.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_view.h"

namespace quintex::archive {

inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndRecordSize = 22;
inline constexpr std::size_t kEngineEndRecordSize = 26;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kZip64EndRecordSize = 56;
inline constexpr std::size_t kMaxCommentBytes = 32767;

enum class SigKind : std::uint8_t {
  None,
  Plain,
  Encrypted,
  PlainOtherLayout,
  EncryptedOtherLayout
};

// Kind of a local (03 04) or central (01 02) signature, standard or variant.
SigKind headerSigKind(const std::uint8_t* sig, std::uint8_t third, std::uint8_t fourth);
inline bool isEncryptedKind(SigKind k) {
  return k == SigKind::Encrypted || k == SigKind::EncryptedOtherLayout;
}

struct ZipEndRecord {
  std::uint8_t signature[4] = {};
  bool engine64 = false; // the engine's 26-byte record with a 64-bit offset
  bool encrypted = false;
  std::uint16_t thisDisk = 0;
  std::uint16_t cdDisk = 0;
  std::uint16_t entriesThisDisk = 0;
  std::uint16_t totalEntries = 0;
  std::uint32_t cdSize = 0;
  std::uint64_t cdOffset = 0;
  std::uint16_t commentLength = 0;
};

// End-record signature at p (4 bytes): 0 none, else the record's size (22 or 26).
std::size_t endRecordSigSize(const std::uint8_t* p, bool* encrypted);
// Parses an end record whose bytes after the signature are already plain.
void parseEndRecord(const std::uint8_t* p, ZipEndRecord& r);

struct Zip64Locator {
  std::uint32_t diskWithRecord = 0;
  std::uint64_t recordOffset = 0;
  std::uint32_t totalDisks = 0;
};
void parseZip64Locator(const std::uint8_t* p, Zip64Locator& l);

struct Zip64EndRecord {
  std::uint64_t recordSize = 0;
  std::uint16_t versionMadeBy = 0, versionNeeded = 0;
  std::uint32_t thisDisk = 0, cdDisk = 0;
  std::uint64_t entriesThisDisk = 0, totalEntries = 0, cdSize = 0, cdOffset = 0;
};
void parseZip64EndRecord(const std::uint8_t* p, Zip64EndRecord& r);

struct ZipLocalHeader {
  std::uint8_t signature[4] = {};
  std::uint16_t versionNeeded = 0, flags = 0, method = 0;
  std::uint32_t dosDateTime = 0; // date in the high half
  std::uint32_t crc = 0, compressedSize = 0, uncompressedSize = 0;
  std::uint16_t nameLength = 0, extraLength = 0;
};
void parseLocalHeader(const std::uint8_t* p, ZipLocalHeader& h);

struct ZipCentralHeader {
  std::uint8_t signature[4] = {};
  std::uint16_t versionMadeBy = 0, versionNeeded = 0, flags = 0, method = 0;
  std::uint32_t dosDateTime = 0;
  std::uint32_t crc = 0, compressedSize = 0, uncompressedSize = 0;
  std::uint16_t nameLength = 0, extraLength = 0, commentLength = 0, diskStart = 0;
  std::uint16_t internalAttr = 0;
  std::uint32_t externalAttr = 0;
  std::uint32_t localHeaderOffset = 0;
};
void parseCentralHeader(const std::uint8_t* p, ZipCentralHeader& h);

// What the engine takes from an extra field. Zip64 values keep 48 bits: the low 32 replace the
// header field, bits 32-47 are held as its high part.
struct ZipExtra {
  bool zip64 = false;
  std::uint32_t uncompressedLow = 0, compressedLow = 0, offsetLow = 0;
  std::uint16_t uncompressedHigh = 0, compressedHigh = 0, offsetHigh = 0;
  bool hasUncompressed = false, hasCompressed = false, hasOffset = false;

  bool aes = false;
  std::uint16_t aesVersion = 0;
  std::uint16_t aesVendor = 0;
  std::uint8_t aesStrength = 0;
  std::uint16_t aesMethod = 0;

  bool strongEncryption = false;
  std::string strongEncryptionHeader; // the 0x0017 block as read

  bool unicodePath = false; // Info-ZIP 0x7075, version 1
  std::uint32_t unicodePathCrc = 0;
  std::string unicodePathName;

  bool tilesExactly = true; // the blocks fill the field with nothing left over
};

// `central` selects the central form (Zip64 offset present, 0x0064 block of 6 bytes).
// The 32-bit fields decide which Zip64 values are present.
void parseExtraField(const std::uint8_t* p, std::size_t n, bool central, std::uint32_t uncompressed,
                     std::uint32_t compressed, std::uint32_t offset, ZipExtra& x);

// What the directory search of the type detection reads of a ZIP archive (detect.cpp).
struct ZipDirectoryInfo {
  std::int64_t EndRecordPos = -1;
  ZipEndRecord EndRecord;
  Zip64Locator Zip64Loc;
  Zip64EndRecord Zip64End;
  std::string ArchiveComment; // raw bytes behind the end record
  bool HaveFirstCentral = false;
  ZipCentralHeader FirstCentral; // as read (deciphered)
  bool HaveFirstLocal = false;
  ZipLocalHeader FirstLocal;
  // Added to the local header offsets the central directory stores, for archives with data
  // (a self-extractor's program) in front that were not adjusted to it.
  std::int64_t OffsetAdjust = 0;
};

} // namespace quintex::archive
