// ZIP extraction. Records: PKWARE APPNOTE 6.3 (zip_records.h); the member's data path and
// decoders: decoders/; WinZip AES: zip_aes.h.
#include "archive/engine/extract/unzip.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "archive/engine/zip_aes.h"
#include "archive/engine/zip_records.h"
#include "platform/codepage.h"

namespace quintex::archive {

namespace {

constexpr std::uint16_t kFlagEncrypted = 1;
constexpr std::uint16_t kFlagDescriptor = 8;
constexpr std::uint16_t kFlagStrong = 0x40;
constexpr std::uint16_t kFlagUtf8 = 0x800;
constexpr std::size_t kCorrectionSearch = 32768;

class TraditionalDecipher final : public Decipher {
public:
  explicit TraditionalDecipher(ZipCipher& c) : c_(c) {}
  void decrypt(std::uint8_t* p, std::size_t n) override { c_.decrypt(p, n); }

private:
  ZipCipher& c_;
};

ZipKeys keysOf(const std::string& password) {
  ZipCipher c;
  c.reset({0x12345678u, 0x23456789u, 0x34567890u});
  for (unsigned char ch : password) c.updateKeys(ch);
  return c.keys();
}

std::string slashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

} // namespace

void TUnZip::extractMembers() {
  std::vector<Member> members;
  correction_ = 0;
  correctionKnown_ = false;
  if (state_.ZipLayout & zlCentralFound)
    collectCentral(members);
  else
    collectLocal(members);
  probe_.close();

  std::uint64_t total = 0;
  std::uint32_t newest = 0;
  for (const Member& m : members) {
    total += m.unpacked;
    if (m.dosDateTime > newest) newest = m.dosDateTime;
  }
  resetTotals(total);
  maxFileDate_ = dosDateTimeToUnix(newest);

  for (const Member& m : members) {
    if (cancel_) break;
    extractOne(m);
  }
}

// The member's name as the listing shows it: UTF-8 when flagged (or an Info-ZIP Unicode path
// block that matches the stored name), else the OEM or ANSI code page.
static std::string memberName(TZipCommon& z, const std::string& raw, std::uint16_t flags, const ZipExtra& x) {
  if ((flags & kFlagUtf8) && cp::isValidUtf8(raw)) return slashes(raw);
  if (x.unicodePath && x.unicodePathCrc == crc32(raw.data(), raw.size()) && cp::isValidUtf8(x.unicodePathName))
    return slashes(x.unicodePathName);
  return z.translateName(raw);
}

void TUnZip::collectCentral(std::vector<Member>& out) {
  FileReader& f = file();
  const std::uint64_t size = f.size();
  std::uint64_t pos = std::uint64_t(state_.HeaderStart);
  std::string name, extra;
  bool first = true;
  if (!probe_.open(ArchiveFile())) return;
  while (!cancel_ && pos < size && size - pos >= kCentralHeaderSize) {
    std::uint8_t buf[kCentralHeaderSize];
    if (!f.readExact(pos, buf, sizeof buf)) break;
    const SigKind kind = headerSigKind(buf, 0x01, 0x02);
    if (kind == SigKind::None) break;
    const bool encrypted = isEncryptedKind(kind);
    if (encrypted) startHeaderKeys(SeedHeaderKeys).decrypt(buf + 4, kCentralHeaderSize - 4);
    ZipCentralHeader h;
    parseCentralHeader(buf, h);
    const std::uint64_t namePos = pos + kCentralHeaderSize;
    const std::uint64_t next = namePos + h.nameLength + h.extraLength + h.commentLength;
    name.clear();
    if (f.appendAt(namePos, name, h.nameLength) != h.nameLength) break;
    if (encrypted) sharedKeys().header.decrypt(reinterpret_cast<std::uint8_t*>(name.data()), name.size());
    extra.clear();
    if (f.appendAt(namePos + h.nameLength, extra, h.extraLength) != h.extraLength) break;
    ZipExtra x;
    parseExtraField(reinterpret_cast<const std::uint8_t*>(extra.data()), extra.size(), true, h.uncompressedSize,
                    h.compressedSize, h.localHeaderOffset, x);
    if ((kind == SigKind::PlainOtherLayout || kind == SigKind::EncryptedOtherLayout) &&
        (next > size || !x.tilesExactly || name.find('\0') != std::string::npos))
      break;
    pos = next;

    Member m;
    m.name = memberName(*this, name, h.flags, x);
    if (!passesFilter(m.name)) continue;
    m.versionMadeBy = h.versionMadeBy;
    m.flags = h.flags;
    m.method = h.method;
    m.dosDateTime = h.dosDateTime;
    m.crc = h.crc;
    m.externalAttr = h.externalAttr;
    m.unpacked = (x.hasUncompressed ? x.uncompressedLow : h.uncompressedSize) | (std::uint64_t(x.uncompressedHigh) << 32);
    m.packed = (x.hasCompressed ? x.compressedLow : h.compressedSize) | (std::uint64_t(x.compressedHigh) << 32);
    const std::uint64_t offset = (x.hasOffset ? x.offsetLow : h.localHeaderOffset) | (std::uint64_t(x.offsetHigh) << 32);
    m.localPos = offset + std::uint64_t(state_.OffsetAdjust);
    m.isDir = (h.externalAttr & 16) || (!m.name.empty() && m.name.back() == '/');
    m.strong = (h.flags & kFlagStrong) || x.strongEncryption;
    m.aes = x.aes;
    m.aesStrength = x.aesStrength;
    m.aesVersion = x.aesVersion;
    m.aesMethod = x.aesMethod;
    if (h.flags & kFlagEncrypted) {
      if (m.strong) m.encryption = emUnsupported;
      else if (m.aes) m.encryption = m.aesStrength == 1 ? emAES2_128 : m.aesStrength == 2 ? emAES2_192 : m.aesStrength == 3 ? emAES2_256 : emUnsupported;
      else m.encryption = emZIP_v2;
    }
    if (!findLocalHeader(m, first)) {
      reportError(E_BADOFFSET, m.name);
      continue;
    }
    first = false;
    out.push_back(std::move(m));
  }
}

bool TUnZip::findLocalHeader(Member& m, bool first) {
  FileReader& f = file();
  // Signature checks go through a reader of their own, so that the central directory's buffer
  // is not thrown away for every member.
  auto isLocal = [&](std::uint64_t at) {
    std::uint8_t sig[4];
    return probe_.readExact(at, sig, 4) && headerSigKind(sig, 0x03, 0x04) != SigKind::None;
  };
  if (first && !correctionKnown_) {
    correctionKnown_ = true;
    if (!isLocal(m.localPos)) {
      // A local header in the 32 KiB behind the stored position corrects this member and all
      // later ones (archives whose offsets do not count data in front of them).
      std::string window;
      f.appendAt(m.localPos, window, kCorrectionSearch + 4);
      for (std::size_t i = 1; i + 4 <= window.size(); ++i) {
        if (headerSigKind(reinterpret_cast<const std::uint8_t*>(window.data()) + i, 0x03, 0x04) != SigKind::None) {
          correction_ = std::int64_t(i);
          break;
        }
      }
    }
  }
  m.localPos += std::uint64_t(correction_);
  return isLocal(m.localPos);
}

void TUnZip::collectLocal(std::vector<Member>& out) {
  FileReader& f = file();
  const std::uint64_t size = f.size();
  if (state_.HeaderStart < 0) return;
  std::uint64_t pos = std::uint64_t(state_.HeaderStart);
  std::string name, extra;
  {
    std::uint8_t sig[4];
    if (f.readExact(pos, sig, 4) && std::memcmp(sig, "PK\x07\x08", 4) == 0) pos += 4;
  }
  while (!cancel_ && pos < size && size - pos >= kLocalHeaderSize) {
    std::uint8_t buf[kLocalHeaderSize];
    if (!f.readExact(pos, buf, sizeof buf)) break;
    const SigKind kind = headerSigKind(buf, 0x03, 0x04);
    if (kind == SigKind::None) break;
    const bool encrypted = isEncryptedKind(kind);
    if (encrypted) startHeaderKeys(SeedHeaderKeys).decrypt(buf + 4, kLocalHeaderSize - 4);
    ZipLocalHeader h;
    parseLocalHeader(buf, h);
    const std::uint64_t namePos = pos + kLocalHeaderSize;
    name.clear();
    if (f.appendAt(namePos, name, h.nameLength) != h.nameLength) break;
    if (encrypted) sharedKeys().header.decrypt(reinterpret_cast<std::uint8_t*>(name.data()), name.size());
    extra.clear();
    if (f.appendAt(namePos + h.nameLength, extra, h.extraLength) != h.extraLength) break;
    ZipExtra x;
    parseExtraField(reinterpret_cast<const std::uint8_t*>(extra.data()), extra.size(), false, h.uncompressedSize,
                    h.compressedSize, 0, x);
    Member m;
    m.packed = (x.hasCompressed ? x.compressedLow : h.compressedSize) | (std::uint64_t(x.compressedHigh) << 32);
    m.unpacked = (x.hasUncompressed ? x.uncompressedLow : h.uncompressedSize) | (std::uint64_t(x.uncompressedHigh) << 32);
    const std::uint64_t dataPos = namePos + h.nameLength + h.extraLength;
    // A member whose data runs past the end is still taken (it fails); the walk ends there.
    const bool pastEnd = m.packed > size - std::min(size, dataPos);
    const std::uint64_t next = pastEnd ? size : dataPos + m.packed;
    m.name = memberName(*this, name, h.flags, x);
    m.flags = h.flags;
    m.method = h.method;
    m.dosDateTime = h.dosDateTime;
    m.crc = h.crc;
    m.localPos = pos;
    m.isDir = !m.name.empty() && m.name.back() == '/';
    m.strong = (h.flags & kFlagStrong) || x.strongEncryption;
    m.aes = x.aes;
    m.aesStrength = x.aesStrength;
    m.aesVersion = x.aesVersion;
    m.aesMethod = x.aesMethod;
    if (h.flags & kFlagEncrypted) m.encryption = m.strong ? emUnsupported : m.aes ? emAES2_256 : emZIP_v2;
    if (passesLocalFilter(m.name)) out.push_back(std::move(m));
    if (next <= pos) break;
    pos = next;
  }
}

void TUnZip::decode(const Member& m, DecodeJob& job, std::uint16_t method) {
  switch (method) {
    case 0: Unstore(job); break;
    case 1: Unshrink(job); break;
    case 2: case 3: case 4: case 5: Unreduce(job, method - 1); break;
    case 6: Explode(job); break;
    case 8: InflateZlib(job); break;
    case 9: Inflate(job, true); break;
    default: (void)m; break;
  }
}

static bool methodSupported(std::uint16_t method) { return method <= 6 || method == 8 || method == 9; }

void TUnZip::extractOne(const Member& m) {
  FileReader& f = file();
  const std::uint64_t size = f.size();
  if (m.isDir) {
    if (CreateStoredDirs && UseStoredDirs) {
      std::string n = m.name;
      while (!n.empty() && n.back() == '/') n.pop_back();
      if (auto rel = splitStoredName(n, true)) {
        rel->folders.push_back(rel->name);
        rel->name.clear();  // the folders only
        destination().createFolders(*rel);
      }
    }
    return;
  }

  // The local header: its name and extra field lengths place the data.
  std::uint8_t buf[kLocalHeaderSize];
  if (!f.readExact(m.localPos, buf, sizeof buf)) {
    reportError(E_BADOFFSET, m.name);
    settleShare(m.unpacked, 0);
    return;
  }
  if (isEncryptedKind(headerSigKind(buf, 0x03, 0x04)))
    startHeaderKeys(SeedHeaderKeys).decrypt(buf + 4, kLocalHeaderSize - 4);
  ZipLocalHeader lh;
  parseLocalHeader(buf, lh);
  std::uint64_t dataPos = m.localPos + kLocalHeaderSize + lh.nameLength + lh.extraLength;

  Target t;
  if (!makeTarget(m.name, t)) {
    settleShare(m.unpacked, 0);
    return;
  }
  bool extract = true;
  if (OnBegin) OnBegin(*this, t.path, count_ + 1, extract);
  ++count_;
  if (cancel_ || !extract || !resolveOverwrite(t)) {
    settleShare(m.unpacked, 0);
    return;
  }

  auto fail = [&] {
    settleShare(m.unpacked, 0);
    fireEnd(t.path, false);
  };

  TInflateRec rec;
  rec.BitFlag = m.flags;
  rec.Method = m.method;
  rec.PackedSize = m.packed;
  rec.UnpackedSize = m.unpacked;
  if (m.method == 99 && m.aes) rec.Method = m.aesMethod;

  // Deciphering: the password search decides before anything is written.
  std::unique_ptr<AesDecipher> aes;
  std::unique_ptr<TraditionalDecipher> traditional;
  std::uint64_t macPos = 0;
  if (m.flags & kFlagEncrypted) {
    if (m.encryption == emUnsupported) {
      fail();
      return;
    }
    if (m.aes) {
      const std::size_t saltLen = aesSaltLength(m.aesStrength);
      const std::uint64_t overhead = saltLen + kAesVerifierLength + kAesMacLength;
      std::uint8_t head[16 + 2];
      if (rec.PackedSize < overhead || dataPos > size || !f.readExact(dataPos, head, saltLen + 2)) {
        fail();
        return;
      }
      rec.PackedSize -= overhead;
      macPos = dataPos + saltLen + 2 + rec.PackedSize;
      const bool found = findPassword(t.path, [&](const std::string& pw, const ZipKeys*) {
        aes = AesDecipher::open(pw, m.aesStrength, head, head + saltLen);
        return aes != nullptr;
      });
      if (!found) {
        fail();
        return;
      }
      dataPos += saltLen + 2;
    } else {
      std::uint8_t header[12];
      if (rec.PackedSize < 12 || !f.readExact(dataPos, header, 12)) {
        fail();
        return;
      }
      rec.PackedSize -= 12;
      const std::uint8_t check = (m.flags & kFlagDescriptor) ? std::uint8_t(m.dosDateTime >> 8) : std::uint8_t(m.crc >> 24);
      SharedKeyState& keys = sharedKeys();
      const bool found = findPassword(t.path, [&](const std::string& pw, const ZipKeys* given) {
        if (pw.empty() && !given) return false;  // an empty password never fits
        keys.dataStart = given ? *given : keysOf(pw);
        keys.data.reset(keys.dataStart);
        std::uint8_t h[12];
        std::memcpy(h, header, 12);
        keys.data.decrypt(h, 12);
        return h[11] == check;
      });
      if (!found) {
        fail();
        return;
      }
      traditional = std::make_unique<TraditionalDecipher>(keys.data);
      dataPos += 12;
    }
  }

  if (!methodSupported(rec.Method)) {
    // Checked before the target is created, so that an existing file is not replaced by an
    // empty one for a member that cannot be decoded.
    reportError(E_UNSUPPORTEDMETHOD, t.path);
    fail();
    return;
  }

  const int fd = createTarget(t);
  if (fd < 0) {
    if (errno == EISDIR) {
      settleShare(m.unpacked, 0);  // skipped: 25136 told
      return;
    }
    fail();
    return;
  }

  Decipher* decipher = aes ? static_cast<Decipher*>(aes.get()) : traditional.get();
  std::function<bool()> cancelled = [this] { return cancel_; };
  MemberSource source(f, dataPos, rec.PackedSize, decipher, cancelled);
  MemberSink sink(fd, rec.UnpackedSize, sinkProgress(t.path));
  bool ended = false;
  try {
    DecodeJob job{source, sink, rec};
    decode(m, job, rec.Method);
    sink.flush();
  } catch (const MemberError& e) {
    ended = true;
    if (e.code != 0) reportError(e.code, t.path);
  }
  bool pass = !cancel_;
  if (aes) {
    // The code covers every enciphered byte, also those a decoder did not need.
    std::uint8_t scratch[4096];
    while (source.read(scratch, sizeof scratch) > 0) {
    }
    std::uint8_t mac[kAesMacLength];
    pass = pass && f.readExact(macPos, mac, sizeof mac) && aes->authentic(mac);
    // AE-1 keeps the CRC as well.
    if (m.aesVersion == 1) pass = pass && (m.crc == (Crc32Val ^ CRC_MASK) || m.crc == Crc32Val);
  } else {
    pass = pass && (m.crc == (Crc32Val ^ CRC_MASK) || m.crc == Crc32Val);
  }
  (void)ended;
  settleShare(m.unpacked, sink.written());
  const std::uint32_t unixMode = (m.versionMadeBy >> 8) == 3 ? (m.externalAttr >> 16) & 0777 : 0;
  if (!finishTarget(fd, t, dosDateTimeToUnix(m.dosDateTime), m.externalAttr & 0xFF, unixMode)) pass = false;
  else if (pass) ++written_;
  fireEnd(t.path, pass);
}

} // namespace quintex::archive
