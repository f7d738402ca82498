// The directory reader's side of the ZIP walk: chooses the central directory or the local
// headers, asks for the disk of a spanned set, reports a damaged directory, fires OnReadFile
// for every member and applies the filter of the walk in use.
#include <cstring>

#include "archive/engine/formats/zip/zip.h"
#include "archive/engine/formats/zip/zip_walk.h"
#include "archive/engine/reader.h"

namespace quintex::archive {

namespace {

class ZipDirectory final : public DirectoryWalker {
public:
  explicit ZipDirectory(TArcReader& r) : r_(r), st_(r.archiveState()), walk_(r.file(), r) {}

  bool prepare() override {
    const TArcType type = st_.ArcType;
    if (type == atZipDS) {
      bool given = false;
      if (r_.OnInsertDisk) r_.OnInsertDisk(r_, st_.zip.EndRecord.cdDisk, given);
      if (!given) return false;
      st_.HeaderStart = std::int64_t(st_.zip.EndRecord.cdOffset);
    } else if (type != atZipMV) {
      if (!(st_.ZipLayout & zlCentralFound) || !(st_.ZipLayout & zlEndRecord)) {
        if (r_.OnCorruptZipHeader) {
          bool cancel = true;
          r_.OnCorruptZipHeader(r_, st_.ZipLayout, cancel);
          if (cancel) return false;
        } else {
          r_.reportError(E_REQUIREDEVENT, r_.ArchiveFile(), "OnCorruptZipHeader");
        }
      }
    }
    if (!(st_.ZipLayout & zlCentralFound)) st_.ZipLayout = zlLocalWalk;
    if (st_.HeaderStart < 0) return false;
    std::uint64_t pos = std::uint64_t(st_.HeaderStart);
    if (st_.ZipLayout & zlCentralFound) {
      // The walk reads the first header itself; one cut short lists nothing there as well.
      walk_.start(pos, true);
      return true;
    }
    if (st_.ZipLayout == zlLocalWalk) {
      std::uint8_t h[kLocalHeaderSize];
      if (!r_.file().readExact(pos, h, kLocalHeaderSize)) return false;
      if (std::memcmp(h, "PK\x07\x08", 4) == 0) {
        st_.HeaderStart += 4;
        pos += 4;
      }
      walk_.start(pos, false);
      return true;
    }
    r_.reportError(E_BADHEADER, r_.ArchiveFile());
    return false;
  }

  bool next(MemberRecord& out) override {
    while (!r_.GetCancel() && walk_.next(m_)) {
      const MemberRecord& rec = m_.record;
      r_.fireReadFile(rec.name);
      if (m_.central) {
        const TArcType type = st_.ArcType;
        if (type != atZipDS && type != atZipMV && !(st_.ZipLayout & zlLocalWalk))
          r_.reportError(E_BADHEADER, rec.name);
        if (!r_.passesFilter(rec.name)) continue;
      } else {
        if (!r_.passesLocalFilter(rec.name)) continue;
      }
      std::swap(out, m_.record); // the walk overwrites every field; buffers are reused
      return true;
    }
    if (walk_.endedAtBadSignature() && r_.membersReported() == 0)
      r_.reportError(E_BADHEADER, r_.ArchiveFile());
    return false;
  }

private:
  TArcReader& r_;
  DetectedArchive& st_;
  ZipWalk walk_;
  ZipMember m_;
};

} // namespace

std::unique_ptr<DirectoryWalker> makeZipWalker(TArcReader& reader) {
  return std::make_unique<ZipDirectory>(reader);
}

} // namespace quintex::archive
