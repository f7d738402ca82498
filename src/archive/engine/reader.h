#pragma once
// TArcReader: walks an archive's directory and reports every member through OnRead. The walk
// of each format is a DirectoryWalker found through the format registry.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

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
  ReadEvent OnRead;  // required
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
  // Reports the member in Record: processes pending messages, counts it, adds its sizes when
  // asked, marks a directory with a trailing "/", fires OnReadBegin, OnRead, OnReadEnd.
  void reportMember(std::int64_t offset, bool addSizes);
  // Member comments are kept up to this many bytes.
  std::string& commentBuffer() { return comment_; }

private:
  FileReader file_;
  std::string comment_;
  int count_ = 0;
  std::uint64_t totalPacked_ = 0;
  std::uint64_t totalUnpacked_ = 0;
};

} // namespace quintex::archive
