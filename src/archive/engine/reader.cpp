#include "archive/engine/reader.h"

#include <vector>

#include "archive/engine/formats/directory_walker.h"

namespace quintex::archive {

void TArcReader::reportMember(std::int64_t offset, bool addSizes) {
  if (ProcessMessages) ProcessMessages();
  ++count_;
  if (addSizes) {
    totalPacked_ += Record.PackedSize;
    totalUnpacked_ += Record.UnpackedSize;
  }
  if ((Record.ExternalAttr & 16) && (Record.FileName.empty() || Record.FileName.back() != '/'))
    Record.FileName += '/';
  if (OnReadBegin) OnReadBegin(*this);
  OnRead(*this, offset, count_);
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

    comment_.reserve(32768);
    if (!file_.open(archiveFile_)) raiseError(E_FOPEN, archiveFile_);

    if (OnActivate) OnActivate(*this);
    const auto started = std::chrono::steady_clock::now();

    if (const FormatEntry* format = findFormat(state_.ArcType)) {
      std::unique_ptr<DirectoryWalker> walker = format->makeWalker(*this);
      std::uint64_t pos = 0;
      const std::size_t headerSize = walker->prepare(pos);
      std::vector<std::uint8_t> header(headerSize);
      const std::uint64_t size = file_.size();
      while (!cancel_) {
        if (headerSize == 0 || pos > size || size - pos < headerSize) break;
        if (!file_.readExact(pos, header.data(), headerSize)) break;
        const std::uint64_t next = walker->parseMember(header.data(), pos);
        if (next <= pos) break;
        pos = next;
      }
    }

    const float elapsed =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    file_.close();
    if (OnTotals)
      OnTotals(*this, totalUnpacked_, totalPacked_, int(computeRatio(totalUnpacked_, totalPacked_)), count_);
    if (OnDeactivate) OnDeactivate(*this);
    if (OnElapsedTime) OnElapsedTime(*this, elapsed);
    comment_ = std::string();
    return true;
  } catch (const EArchiveError&) {
    file_.close();
    comment_ = std::string();
    return false;
  }
}

} // namespace quintex::archive
