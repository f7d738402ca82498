#include "archive/engine/reader.h"

#include "archive/engine/formats/format.h"

namespace quintex::archive {

void TArcReader::reportMember(const MemberRecord& m) {
  // A folder stored without its attribute (a name ending in "/", as the JDK writes them) is a
  // folder all the same.
  const bool folder = (m.attributes & 16) || m.isFolder;
  if (folder && !ShowEmptyDirs) return;
  if (ProcessMessages) ProcessMessages();
  if (m.counted) ++count_;
  if (!folder) {
    totalPacked_ += m.shownPackedSize;
    totalUnpacked_ += m.unpackedSize;
  }
  TListingRecord& rec = Record;
  rec.FileName = m.name;
  if (folder && (rec.FileName.empty() || rec.FileName.back() != '/')) rec.FileName += '/';
  rec.PackedSize = m.shownPackedSize;
  rec.UnpackedSize = m.unpackedSize;
  rec.Ratio = m.ratio;
  rec.FileDate = dosDateTimeToDate(m.dosDateTime);
  rec.ExternalAttr = m.attributes;
  rec.Crc = m.checkValue;
  rec.Encrypted = m.encrypted;
  rec.FileComment = m.comment;
  rec.MethodText = m.methodText;
  rec.MethodCode = m.method;
  rec.VersionMadeBy = m.versionMadeBy;
  rec.VersionNeeded = m.versionNeeded;
  rec.InternalAttr = m.internalAttr;
  rec.HostSystem = m.hostSystem;
  rec.VolumeName = m.volumeName;
  if (OnReadBegin) OnReadBegin(*this);
  OnRead(*this, m.listedOffset, count_);
  if (OnReadEnd) OnReadEnd(*this);
}

bool TArcReader::Activate() {
  if (busy_) return false;
  BusyMark busy(busy_);
  cancel_ = false;
  VolumeName = archiveFile_;
  count_ = 0;
  totalPacked_ = totalUnpacked_ = 0;

  try {
    if (archiveFile_.empty()) raiseError(E_FILENOTFOUND, archiveFile_);
    if (!OnRead) raiseError(E_REQUIREDEVENT, archiveFile_, "OnRead");

    if (state_.ArcType == atZip && state_.HeaderStart == 0) {
      DriveInfo d = DriveCheck ? DriveCheck(archiveFile_) : DriveInfo{};
      if (!d.ok) return true;
      if (d.removable) state_.ArcType = atZipDS;
    }

    if (!file_.open(archiveFile_)) raiseError(E_FOPEN, archiveFile_);

    if (OnActivate) OnActivate(*this);
    const auto started = std::chrono::steady_clock::now();

    if (const FormatEntry* format = findFormat(state_.ArcType)) {
      std::unique_ptr<DirectoryWalker> walker = format->makeWalker(*this);
      if (walker->prepare()) {
        MemberRecord member;
        for (;;) {
          while (!cancel_ && walker->next(member)) reportMember(member);
          if (cancel_) break;
          // A set of volume files is read one file after the other.
          const std::string volume = walker->nextVolume();
          if (volume.empty()) break;
          file_.close();
          VolumeName = volume;
          if (!file_.open(volume)) raiseError(E_FOPEN, volume);
        }
      }
    }

    const float elapsed =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    file_.close();
    if (OnTotals)
      OnTotals(*this, totalUnpacked_, totalPacked_, int(computeRatio(totalUnpacked_, totalPacked_)),
               count_);
    if (OnDeactivate) OnDeactivate(*this);
    if (OnElapsedTime) OnElapsedTime(*this, elapsed);
    return true;
  } catch (const EArchiveError&) {
    file_.close();
    return false;
  }
}

} // namespace quintex::archive
