/*
 * Walks a ZIP archive one member at a time, through the central directory or from local header to
 * local header, and fills a MemberRecord for each. start() sets the position and the kind of walk,
 * and must come before next(). Each step reads the fixed header, the name and the extra field in
 * that order, because an enciphered name continues the header's key stream. The position moves on
 * only after a member is read, and a failed step ends the walk until start() is called again.
 * Local members that give no size are measured by searching for their data descriptor.
 */
#include "archive/engine/formats/zip/zip_walk.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/engine/formats/zip/zip.h"
#include "archive/engine/formats/zip/zip_methods.h"
#include "archive/engine/listing.h"
#include "archive/engine/zip_common.h"
#include "platform/archive_names.h"
#include "platform/codepage.h"

namespace quintex::archive {

namespace {

// Bits of the general purpose flag word: 0 encrypted, 3 sizes and CRC follow the data, 11 name and
// comment are UTF-8.
constexpr std::uint16_t kFlagEncrypted = 1;
constexpr std::uint16_t kFlagDescriptor = 8;
constexpr std::uint16_t kFlagUtf8 = 1 << 11;

bool isOtherLayout(SigKind k) {
  return k == SigKind::PlainOtherLayout || k == SigKind::EncryptedOtherLayout;
}

} // namespace

ZipWalk::ZipWalk(FileReader& file, const TZipCommon& names) : file_(file), names_(names) {}

// Clears both end marks, so the same object can walk again from another position.
void ZipWalk::start(std::uint64_t pos, bool central) {
  pos_ = pos;
  central_ = central;
  done_ = false;
  badSignature_ = false;
}

bool ZipWalk::next(ZipMember& m) { return central_ ? nextCentral(m) : nextLocal(m); }

// Reads n bytes at pos into name_ (enciphered names continue the header's key stream).
bool ZipWalk::readName(std::uint64_t pos, std::size_t n, bool encrypted) {
  // Cleared first because appendAt adds to the string; the buffer is reused from member to member.
  name_.clear();
  if (file_.appendAt(pos, name_, n) != n) return false;
  if (encrypted) header_.decrypt(reinterpret_cast<std::uint8_t*>(name_.data()), n);
  return true;
}

bool ZipWalk::readExtra(std::uint64_t pos, std::size_t n, bool central, std::uint32_t u,
                        std::uint32_t c, std::uint32_t off, ZipExtra& x) {
  extra_.clear();
  // Reset before the read, so a short read can't leave the previous member's blocks in x.
  x = ZipExtra{};
  if (file_.appendAt(pos, extra_, n) != n) return false;
  parseExtraField(reinterpret_cast<const std::uint8_t*>(extra_.data()), n, central, u, c, off, x);
  return true;
}

// UTF-8 when flagged (or an Info-ZIP Unicode path block that matches the stored name), else the
// OEM or ANSI code page.
std::string ZipWalk::memberName(std::uint16_t flags, const ZipExtra& x) const {
  // A flagged name that isn't valid UTF-8 falls through to the tests below instead of being
  // rejected.
  if ((flags & kFlagUtf8) && cp::isValidUtf8(name_)) return names::withSlashes(name_);
  // The CRC covers the stored name's raw bytes. If a tool renamed the member and left the block
  // alone, the CRC differs and the old Unicode name is ignored.
  if (x.unicodePath && x.unicodePathCrc == crc32(name_.data(), name_.size()) &&
      cp::isValidUtf8(x.unicodePathName))
    return names::withSlashes(x.unicodePathName);
  return names_.translateName(name_);
}

bool ZipWalk::readFixedHeader(std::uint8_t* buf, std::size_t n, std::uint8_t lo, std::uint8_t hi,
                              bool& encrypted, SigKind& kind) {
  // A short read fails without setting badSignature_, which keeps a file that is cut off apart
  // from one with foreign bytes here.
  if (!file_.readExact(pos_, buf, n)) return false;
  kind = headerSigKind(buf, lo, hi);
  if (kind == SigKind::None) {
    // An end record also has no header signature, so a walk that listed its members properly can
    // set this too; ZipDirectory therefore reports it only when no member was reported.
    badSignature_ = true;
    return false;
  }
  encrypted = isEncryptedKind(kind);
  if (encrypted) {
    // The key stream restarts at each header. The signature stays plain, so deciphering begins at
    // byte 4, and readName must follow before anything else uses header_.
    header_.reset(names_.SeedHeaderKeys);
    header_.decrypt(buf + 4, n - 4);
  }
  return true;
}

bool ZipWalk::nextCentral(ZipMember& m) {
  const std::uint64_t size = file_.size();
  // pos_ is compared first because size - pos_ is unsigned and would wrap to a huge value if pos_
  // were past the end.
  if (done_ || pos_ > size || size - pos_ < kCentralHeaderSize) return false;
  done_ = true; // until the member is read whole
  std::uint8_t buf[kCentralHeaderSize];
  bool encrypted = false;
  SigKind kind = SigKind::None;
  if (!readFixedHeader(buf, kCentralHeaderSize, 0x01, 0x02, encrypted, kind)) return false;
  ZipCentralHeader h;
  parseCentralHeader(buf, h);
  const std::uint64_t namePos = pos_ + kCentralHeaderSize;
  // Uses the full stored lengths, so the next header is found even when the comment is skipped or
  // cut to kMaxCommentBytes.
  const std::uint64_t next = namePos + h.nameLength + h.extraLength + h.commentLength;
  ZipExtra& x = m.extra;
  if (!readName(namePos, h.nameLength, encrypted)) return false;
  if (!readExtra(namePos + h.nameLength, h.extraLength, true, h.uncompressedSize, h.compressedSize,
                 h.localHeaderOffset, x))
    return false;
  // A header in the second layout ("PM", "PN") is read only when it looks like the standard one.
  if (isOtherLayout(kind) &&
      !(next <= size && x.tilesExactly && name_.find('\0') == std::string::npos))
    return false;

  const DetectedArchive& st = names_.archiveState();
  MemberRecord& r = m.record;
  m.central = true;
  r.name = memberName(h.flags, x);
  r.comment.clear();
  if (readComments && h.commentLength > 0) {
    comment_.clear();
    // The count read isn't checked: a comment that can't be read in full doesn't cost the member.
    file_.appendAt(namePos + h.nameLength + h.extraLength, comment_,
                   std::min<std::size_t>(h.commentLength, kMaxCommentBytes));
    r.comment = (h.flags & kFlagUtf8) && cp::isValidUtf8(comment_) ? comment_
                                                                   : names_.translateText(comment_);
  }

  const std::uint16_t dosAttr = std::uint16_t(h.externalAttr);
  const std::uint32_t uLow = x.hasUncompressed ? x.uncompressedLow : h.uncompressedSize;
  const std::uint32_t cLow = x.hasCompressed ? x.compressedLow : h.compressedSize;
  // Joins the two halves; the high part is 0 without a Zip64 value. Low 0x10 with high 1 gives
  // 0x100000010.
  const std::uint64_t offset =
      (x.hasOffset ? x.offsetLow : h.localHeaderOffset) | (std::uint64_t(x.offsetHigh) << 32);
  r.unpackedSize = uLow | (std::uint64_t(x.uncompressedHigh) << 32);
  r.packedSize = cLow | (std::uint64_t(x.compressedHigh) << 32);
  r.shownPackedSize = r.packedSize;
  r.encrypted = h.flags & kFlagEncrypted;
  // Traditional encryption puts a 12-byte header before the data, which the listing leaves out:
  // 112 stored bytes show as 100. AES members (method 99) have no such header, and the size test
  // keeps the subtraction from wrapping.
  if (r.encrypted && h.method != 99 && r.packedSize >= 12) r.shownPackedSize -= 12;
  r.ratio = std::uint8_t(computeRatio(uLow, cLow));
  r.isFolder = (h.externalAttr & 16) || (!r.name.empty() && r.name.back() == '/');
  r.counted = true;
  r.checkKind = CheckKind::Crc32;
  r.checkValue = h.crc;
  r.dosDateTime = h.dosDateTime;
  r.attributes = dosAttr;
  r.dosAttr = h.externalAttr & 0xFF;
  // The high byte of versionMadeBy is the host system, 3 being Unix, which keeps its mode in the
  // upper half of the external attributes. 0x81ED there is octal 100755, so the result is 0755.
  r.unixMode = (h.versionMadeBy >> 8) == 3 ? (h.externalAttr >> 16) & 0777 : 0;
  // A symbolic link is written as a plain file holding its target: never executable.
  if ((h.versionMadeBy >> 8) == 3 && ((h.externalAttr >> 16) & 0170000) == 0120000)
    r.unixMode &= 0666;
  r.internalAttr = h.internalAttr;
  r.versionMadeBy = h.versionMadeBy;
  r.versionNeeded = h.versionNeeded;
  r.hostSystem = std::uint8_t(h.versionMadeBy >> 8);
  r.method = h.method;
  r.flags = h.flags;
  r.methodText.clear();
  // Directories (16) and volume labels (8) keep an empty method text.
  if (!(dosAttr & (16 | 8)))
    r.methodText = zipMethodText(h.method, h.flags, x.aes, x.aesMethod, dosAttr & 16);
  r.listedOffset = std::int64_t(offset) + st.zip.OffsetAdjust;
  r.headerPos = offset + std::uint64_t(st.zip.OffsetAdjust);
  if (st.ArcType == atZipDS) {
    char v[32];
    // Stored disk numbers start at 0 and the volume labels at 1, so disk 0 becomes "PKBACK# 001".
    std::snprintf(v, sizeof v, "PKBACK# %.3d", int(h.diskStart) + 1);
    r.volumeName = v;
  } else if (st.ArcType == atZipMV) {
    r.volumeName = zipVolumeName(names_.ArchiveFile(), st.zip, h.diskStart);
  } else {
    r.volumeName = names_.ArchiveFile();
  }
  m.diskStart = h.diskStart;
  // Reached only when the whole member was accepted; earlier returns leave done_ set and pos_
  // unmoved.
  pos_ = next;
  done_ = false;
  return true;
}

std::uint64_t ZipWalk::findDescriptor(std::uint64_t dataPos, ZipMember& m) {
  // The descriptor is the first place behind the data whose stored packed size equals the
  // distance from the data's start: signed (50 4B 07 08) with 32- or 64-bit sizes, or unsigned
  // and directly followed by the next header.
  const std::uint64_t size = file_.size();
  // Each read overlaps the next by 24 bytes, the longest descriptor. A candidate at i = 65535 thus
  // still has its 24 bytes in the buffer, while i < kChunk keeps it from being tested twice.
  constexpr std::size_t kChunk = 65536, kTail = 24;
  std::vector<std::uint8_t> buf(kChunk + kTail);
  auto le32 = [](const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
  };
  auto le64 = [&](const std::uint8_t* p) { return le32(p) | std::uint64_t(le32(p + 4)) << 32; };
  for (std::uint64_t at = dataPos; at < size; at += kChunk) {
    const std::size_t got = file_.readAt(at, buf.data(), buf.size());
    for (std::size_t i = 0; i + 4 <= got && i < kChunk; ++i) {
      const std::uint8_t* p = buf.data() + i;
      if (p[0] != 'P' || p[1] != 'K') continue;
      const std::uint64_t q = at + i;
      const std::uint64_t dist = q - dataPos;
      if (p[2] == 7 && p[3] == 8) {
        // 32- and 64-bit sizes agree in their low half; what follows tells them apart.
        auto headerAt = [&](std::uint64_t pos) {
          std::uint8_t h[2];
          // The end of the file counts as well, since the last member's descriptor may have
          // nothing behind it.
          return pos == size || (file_.readExact(pos, h, 2) && h[0] == 'P' && h[1] == 'K');
        };
        // Signature, CRC and two 4-byte sizes make 16 bytes; the 64-bit form tried next has two
        // 8-byte sizes and makes 24.
        if (i + 16 <= got && le32(p + 8) == dist && headerAt(q + 16)) {
          m.descriptorCrc = le32(p + 4);
          m.descriptorPacked = dist;
          m.descriptorUnpacked = le32(p + 12);
          return q + 16;
        }
        if (i + 24 <= got && le64(p + 8) == dist && headerAt(q + 24)) {
          m.descriptorCrc = le32(p + 4);
          m.descriptorPacked = dist;
          m.descriptorUnpacked = le64(p + 16);
          return q + 24;
        }
      } else if (((p[2] == 3 && p[3] == 4) || (p[2] == 1 && p[3] == 2) ||
                  (p[2] == 5 && p[3] == 6)) &&
                 dist >= 12) {
        std::uint8_t d[12];
        // Without a signature, the descriptor is the 12 bytes before the next header. With 100
        // bytes of data that header is at dist 112 and the stored size must be 100. The bytes are
        // read from the file because they may lie in the previous chunk.
        if (file_.readExact(q - 12, d, 12) && le32(d + 4) == dist - 12) {
          m.descriptorCrc = le32(d);
          m.descriptorPacked = dist - 12;
          m.descriptorUnpacked = le32(d + 8);
          return q;
        }
      }
    }
  }
  // 0 can stand for "not found" because a descriptor ends behind a local header and so never at
  // position 0.
  return 0;
}

bool ZipWalk::nextLocal(ZipMember& m) {
  const std::uint64_t size = file_.size();
  if (done_ || pos_ > size || size - pos_ < kLocalHeaderSize) return false;
  done_ = true;
  std::uint8_t buf[kLocalHeaderSize];
  bool encrypted = false;
  SigKind kind = SigKind::None;
  if (!readFixedHeader(buf, kLocalHeaderSize, 0x03, 0x04, encrypted, kind)) return false;
  ZipLocalHeader h;
  parseLocalHeader(buf, h);
  const std::uint64_t namePos = pos_ + kLocalHeaderSize;
  ZipExtra& x = m.extra;
  if (!readName(namePos, h.nameLength, encrypted)) return false;
  if (!readExtra(namePos + h.nameLength, h.extraLength, false, h.uncompressedSize, h.compressedSize,
                 0, x))
    return false;
  const std::uint32_t uLow = x.hasUncompressed ? x.uncompressedLow : h.uncompressedSize;
  const std::uint32_t cLow = x.hasCompressed ? x.compressedLow : h.compressedSize;
  const std::uint64_t packed = cLow | (std::uint64_t(x.compressedHigh) << 32);
  std::uint64_t next = namePos + h.nameLength + h.extraLength + packed;
  m.descriptorFound = m.sizeUnknown = false;
  // Only a header that leaves its packed size at 0 needs the search; a size it does state already
  // gives the next position.
  if ((h.flags & kFlagDescriptor) && packed == 0 && !isOtherLayout(kind)) {
    const std::uint64_t behind = findDescriptor(namePos + h.nameLength + h.extraLength, m);
    m.descriptorFound = behind != 0;
    m.sizeUnknown = !m.descriptorFound;
    // If nothing was found, next stays at the start of the data. The record keeps the header's own
    // sizes either way; the descriptor's values are in m.
    if (m.descriptorFound) next = behind;
  }
  // The second layout must pass the same tests as in the central walk, here with the member's data
  // counted in next.
  if (isOtherLayout(kind) &&
      !(next <= size && next > pos_ && x.tilesExactly && name_.find('\0') == std::string::npos))
    return false;

  MemberRecord& r = m.record;
  m.central = false;
  r.name = memberName(h.flags, x);
  r.comment.clear();
  r.packedSize = packed;
  r.unpackedSize = uLow | (std::uint64_t(x.uncompressedHigh) << 32);
  r.encrypted = h.flags & kFlagEncrypted;
  // The local walk lists the 32-bit size.
  r.shownPackedSize = cLow;
  if (r.encrypted && cLow >= 12) r.shownPackedSize -= 12;
  r.ratio = std::uint8_t(computeRatio(uLow, cLow));
  // A local header has no attributes, so the trailing slash is the only sign of a folder.
  r.isFolder = !r.name.empty() && r.name.back() == '/';
  r.counted = true;
  r.checkKind = CheckKind::Crc32;
  r.checkValue = h.crc;
  r.dosDateTime = h.dosDateTime;
  // These fields exist only in central headers and are zeroed because the record is reused.
  r.attributes = r.dosAttr = r.unixMode = 0;
  r.internalAttr = 0;
  r.versionMadeBy = r.versionNeeded = h.versionNeeded;
  r.hostSystem = 0;
  r.method = h.method;
  r.flags = h.flags;
  r.methodText = zipMethodText(h.method, h.flags, x.aes, x.aesMethod, false);
  // pos_ is still this member's header here; it must be stored before the step below moves it.
  r.listedOffset = std::int64_t(pos_);
  r.headerPos = pos_;
  r.volumeName = names_.ArchiveFile();
  // A member whose data runs past the end is still yielded; the walk ends there.
  if (next > pos_ && next <= size) {
    pos_ = next;
    done_ = false;
  }
  return true;
}

} // namespace quintex::archive
