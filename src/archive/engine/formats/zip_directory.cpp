// The ZIP family's directory walk: through the central directory (46-byte headers followed
// by name, extra field and comment) when detection found it, else through the local headers
// (30 bytes, name, extra field, data) from the first one. Record layouts: zip_records.h
// (PKWARE APPNOTE 6.3); enciphered headers use the header key set (zip_crypt.h).
#include <cstdio>
#include <cstring>

#include "archive/engine/formats/directory_walker.h"
#include "archive/engine/reader.h"
#include "archive/engine/zip_records.h"
#include "platform/codepage.h"

namespace quintex::archive {

namespace {

constexpr std::uint16_t kFlagEncrypted = 1;
constexpr std::uint16_t kFlagUtf8 = 1 << 11;

class ZipWalker final : public DirectoryWalker {
public:
  explicit ZipWalker(TArcReader& r) : r_(r), st_(r.archiveState()) {}

  std::size_t prepare(std::uint64_t& pos) override {
    const TArcType type = st_.ArcType;
    if (type == atZipDS) {
      bool given = false;
      if (r_.OnInsertDisk) r_.OnInsertDisk(r_, st_.EndRecord.cdDisk, given);
      if (!given) return 0;
      st_.HeaderStart = std::int64_t(st_.EndRecord.cdOffset);
    } else if (type != atZipMV) {
      if (!(st_.ZipLayout & zlCentralFound) || !(st_.ZipLayout & zlEndRecord)) {
        if (r_.OnCorruptZipHeader) {
          bool cancel = true;
          r_.OnCorruptZipHeader(r_, st_.ZipLayout, cancel);
          if (cancel) return 0;
        } else {
          r_.reportError(E_REQUIREDEVENT, r_.ArchiveFile(), "OnCorruptZipHeader");
        }
      }
    }
    if (!(st_.ZipLayout & zlCentralFound)) st_.ZipLayout = zlLocalWalk;
    if (st_.HeaderStart < 0) return 0;
    pos = std::uint64_t(st_.HeaderStart);
    std::uint8_t h[kCentralHeaderSize];
    if (st_.ZipLayout & zlCentralFound) {
      if (!r_.file().readExact(pos, h, kCentralHeaderSize)) return 0;
      central_ = true;
      return kCentralHeaderSize;
    }
    if (st_.ZipLayout == zlLocalWalk) {
      if (!r_.file().readExact(pos, h, kLocalHeaderSize)) return 0;
      if (std::memcmp(h, "PK\x07\x08", 4) == 0) {
        st_.HeaderStart += 4;
        pos += 4;
      }
      return kLocalHeaderSize;
    }
    r_.reportError(E_BADHEADER, r_.ArchiveFile());
    return 0;
  }

  std::uint64_t parseMember(const std::uint8_t* header, std::uint64_t pos) override {
    return central_ ? parseCentral(header, pos) : parseLocal(header, pos);
  }

private:
  std::uint64_t end() const { return r_.file().size(); }

  void badFirstHeader() {
    if (r_.membersReported() == 0) r_.reportError(E_BADHEADER, r_.ArchiveFile());
  }

  // Reads n bytes at pos into name_ (enciphered names continue the header's key stream).
  bool readName(std::uint64_t pos, std::size_t n, bool encrypted) {
    name_.clear();
    if (r_.file().appendAt(pos, name_, n) != n) return false;
    if (encrypted) sharedKeys().header.decrypt(reinterpret_cast<std::uint8_t*>(name_.data()), n);
    return true;
  }

  bool readExtra(std::uint64_t pos, std::size_t n, bool central, std::uint32_t u, std::uint32_t c,
                 std::uint32_t off) {
    extra_.clear();
    if (r_.file().appendAt(pos, extra_, n) != n) return false;
    parseExtraField(reinterpret_cast<const std::uint8_t*>(extra_.data()), n, central, u, c, off, x_);
    return true;
  }

  std::string memberName(std::uint16_t flags) const {
    if ((flags & kFlagUtf8) && cp::isValidUtf8(name_)) return slashes(name_);
    if (x_.unicodePath && x_.unicodePathCrc == crc32(name_.data(), name_.size()) &&
        cp::isValidUtf8(x_.unicodePathName))
      return slashes(x_.unicodePathName);
    return r_.translateName(name_);
  }

  static std::string slashes(std::string s) {
    for (char& ch : s)
      if (ch == '\\') ch = '/';
    return s;
  }

  // A header in the second layout ("PM", "PN") is read only when it looks like the standard one.
  bool layoutMatches(std::uint64_t pos, std::uint64_t recordEnd) const {
    return recordEnd <= end() && recordEnd > pos && x_.tilesExactly &&
           name_.find('\0') == std::string::npos;
  }

  std::uint64_t parseCentral(const std::uint8_t* raw, std::uint64_t pos) {
    const SigKind kind = headerSigKind(raw, 0x01, 0x02);
    if (kind == SigKind::None) {
      badFirstHeader();
      return end();
    }
    std::uint8_t buf[kCentralHeaderSize];
    std::memcpy(buf, raw, kCentralHeaderSize);
    const bool encrypted = isEncryptedKind(kind);
    if (encrypted) {
      startHeaderKeys(r_.SeedHeaderKeys).decrypt(buf + 4, kCentralHeaderSize - 4);
    }
    ZipCentralHeader h;
    parseCentralHeader(buf, h);
    const std::uint64_t namePos = pos + kCentralHeaderSize;
    const std::uint64_t next = namePos + h.nameLength + h.extraLength + h.commentLength;
    if (!readName(namePos, h.nameLength, encrypted)) return end();
    if (!readExtra(namePos + h.nameLength, h.extraLength, true, h.uncompressedSize,
                   h.compressedSize, h.localHeaderOffset))
      return end();
    const bool otherLayout = kind == SigKind::PlainOtherLayout || kind == SigKind::EncryptedOtherLayout;
    if (otherLayout && !layoutMatches(pos, next)) return end();

    const std::string fileName = memberName(h.flags);
    r_.fireReadFile(fileName);

    const TArcType type = st_.ArcType;
    if (type != atZipDS && type != atZipMV && !(st_.ZipLayout & zlLocalWalk))
      r_.reportError(E_BADHEADER, fileName);

    std::string& comment = r_.commentBuffer();
    comment.clear();
    if (h.commentLength > 0)
      r_.file().appendAt(namePos + h.nameLength + h.extraLength, comment,
                         std::min<std::size_t>(h.commentLength, kMaxCommentBytes));

    const std::uint16_t dosAttr = std::uint16_t(h.externalAttr);
    const bool isDir = dosAttr & 16;
    if (!r_.passesFilter(fileName) || (isDir && !r_.ShowEmptyDirs)) return next;

    const std::uint32_t uLow = x_.hasUncompressed ? x_.uncompressedLow : h.uncompressedSize;
    const std::uint32_t cLow = x_.hasCompressed ? x_.compressedLow : h.compressedSize;
    const std::uint64_t unpacked = uLow | (std::uint64_t(x_.uncompressedHigh) << 32);
    const std::uint64_t packed = cLow | (std::uint64_t(x_.compressedHigh) << 32);
    const std::uint64_t offset =
        (x_.hasOffset ? x_.offsetLow : h.localHeaderOffset) | (std::uint64_t(x_.offsetHigh) << 32);

    TListingRecord& rec = r_.Record;
    rec.clear();
    rec.FileName = fileName;
    rec.FileDate = dosDateTimeToDate(h.dosDateTime);
    rec.VersionMadeBy = h.versionMadeBy;
    rec.VersionNeeded = h.versionNeeded;
    rec.HostSystem = std::uint8_t(h.versionMadeBy >> 8);
    rec.Crc = h.crc;
    rec.MethodCode = h.method;
    rec.InternalAttr = h.internalAttr;
    rec.ExternalAttr = dosAttr;
    rec.Encrypted = h.flags & kFlagEncrypted;
    rec.Ratio = std::uint8_t(computeRatio(uLow, cLow));
    rec.UnpackedSize = unpacked;
    rec.PackedSize = packed;
    if (rec.Encrypted && h.method != 99 && packed >= 12) rec.PackedSize -= 12;
    if (!(dosAttr & (16 | 8)))
      rec.MethodText = zipMethodText(h.method, h.flags, x_.aes, x_.aesMethod, isDir);
    rec.FileComment = (h.flags & kFlagUtf8) && cp::isValidUtf8(comment) ? comment : r_.translateText(comment);
    if (type == atZipDS) {
      char v[32];
      std::snprintf(v, sizeof v, "PKBACK# %.3d", int(h.diskStart) + 1);
      rec.VolumeName = v;
    } else if (type == atZipMV) {
      rec.VolumeName = r_.volumeFileName(h.diskStart);
    } else {
      rec.VolumeName = r_.ArchiveFile();
    }
    r_.reportMember(std::int64_t(offset) + st_.OffsetAdjust, !isDir);
    return next;
  }

  std::uint64_t parseLocal(const std::uint8_t* raw, std::uint64_t pos) {
    const SigKind kind = headerSigKind(raw, 0x03, 0x04);
    if (kind == SigKind::None) {
      badFirstHeader();
      return end();
    }
    std::uint8_t buf[kLocalHeaderSize];
    std::memcpy(buf, raw, kLocalHeaderSize);
    const bool encrypted = isEncryptedKind(kind);
    if (encrypted) {
      startHeaderKeys(r_.SeedHeaderKeys).decrypt(buf + 4, kLocalHeaderSize - 4);
    }
    ZipLocalHeader h;
    parseLocalHeader(buf, h);
    const std::uint64_t namePos = pos + kLocalHeaderSize;
    if (!readName(namePos, h.nameLength, encrypted)) return end();
    if (!readExtra(namePos + h.nameLength, h.extraLength, false, h.uncompressedSize,
                   h.compressedSize, 0))
      return end();
    const std::uint32_t uLow = x_.hasUncompressed ? x_.uncompressedLow : h.uncompressedSize;
    const std::uint32_t cLow = x_.hasCompressed ? x_.compressedLow : h.compressedSize;
    const std::uint64_t packed = cLow | (std::uint64_t(x_.compressedHigh) << 32);
    const std::uint64_t next = namePos + h.nameLength + h.extraLength + packed;
    const bool otherLayout = kind == SigKind::PlainOtherLayout || kind == SigKind::EncryptedOtherLayout;
    if (otherLayout && !layoutMatches(pos, next)) return end();

    const std::string fileName = memberName(h.flags);
    r_.fireReadFile(fileName);
    if (!r_.passesLocalFilter(fileName)) return next;

    TListingRecord& rec = r_.Record;
    rec.clear();
    rec.FileName = fileName;
    rec.FileDate = dosDateTimeToDate(h.dosDateTime);
    rec.VersionMadeBy = rec.VersionNeeded = h.versionNeeded;
    rec.Crc = h.crc;
    rec.MethodCode = h.method;
    rec.Encrypted = h.flags & kFlagEncrypted;
    rec.PackedSize = cLow;
    if (rec.Encrypted && cLow >= 12) rec.PackedSize -= 12;
    rec.UnpackedSize = uLow | (std::uint64_t(x_.uncompressedHigh) << 32);
    rec.MethodText = zipMethodText(h.method, h.flags, x_.aes, x_.aesMethod, false);
    rec.Ratio = std::uint8_t(computeRatio(uLow, cLow));
    rec.VolumeName = r_.ArchiveFile();
    r_.reportMember(std::int64_t(pos), true);
    return next;
  }

  TArcReader& r_;
  ArchiveState& st_;
  bool central_ = false;
  std::string name_;
  std::string extra_;
  ZipExtra x_;
};

} // namespace

std::unique_ptr<DirectoryWalker> makeZipWalker(TArcReader& reader) {
  return std::make_unique<ZipWalker>(reader);
}

} // namespace quintex::archive
