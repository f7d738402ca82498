#pragma once
// TArcReader: walks an archive's directory and reports every member through OnRead. The walk
// of each format is the DirectoryWalker its registry entry makes (formats/format.h); what it
// yields is turned into the listing record here, the same way for every format.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "archive/engine/member.h"
#include "archive/engine/zip_common.h"

namespace quintex::archive {

class TArcReader : public TZipCommon {
public:
  using Event = std::function<void(TArcReader& sender)>;
  using ReadFileEvent = std::function<void(TArcReader& sender, const std::string& fileName)>;
  using ReadEvent = std::function<void(TArcReader& sender, std::int64_t offset, int filenum)>;
  using TotalsEvent = std::function<void(TArcReader& sender, std::uint64_t unpackSize,
                                         std::uint64_t packSize, int ratio, int numFiles)>;
  using ElapsedEvent = std::function<void(TArcReader& sender, float seconds)>;

  Event OnActivate;
  ReadFileEvent OnReadFile;
  Event OnReadBegin;
  ReadEvent OnRead; // required
  Event OnReadEnd;
  TotalsEvent OnTotals;
  Event OnDeactivate;
  ElapsedEvent OnElapsedTime;

  // Reads the whole directory; false when the read ended through an error.
  bool Activate();

  // ---- for the directory walkers ------------------------------------------------------------
  FileReader& file() { return file_; }
  int membersReported() const { return count_; }
  void fireReadFile(const std::string& name) {
    if (OnReadFile) OnReadFile(*this, name);
  }

private:
  // Reports a member the walk yielded: a member whose attributes mark a folder only with
  // ShowEmptyDirs, and without adding its sizes to the totals; processes pending messages,
  // counts it (unless the format says not to), fills Record (a folder's name ends with "/"),
  // fires OnReadBegin, OnRead, OnReadEnd.
  void reportMember(const MemberRecord& m);

  FileReader file_;
  int count_ = 0;
  std::uint64_t totalPacked_ = 0;
  std::uint64_t totalUnpacked_ = 0;
};

} // namespace quintex::archive
