#pragma once
// The file search's walk: the folder and its subfolders depth-first, each folder's entries in
// the order the file system returns them, every file that passes the type filter matched by
// name and then by contents. Plain C++: the dialog, quintex-tool and the benchmark drive it
// through its callbacks.
//
// Only folders and regular files take part: devices, FIFOs and sockets are passed over (reading
// them blocks or never ends); a symbolic link to a file counts as that file, one to a folder is
// not followed (links make loops); the mount points of kernel pseudo file systems are not
// entered. The walk keeps its own stack and holds no folder open while it descends, so a deep
// tree costs neither stack nor descriptors.
#include "tools/search/body_match.h"
#include "tools/search/search_info.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quintex::search {

struct FoundFile {
  std::string path; // the folder as walked, then the name
  std::uint64_t size = 0;
  std::int64_t mtime = 0;     // seconds since 1970 (UTC)
  std::int32_t mtimeNsec = 0; // and nanoseconds
};

// Mount points of the kernel's pseudo file systems (proc, sysfs, ...) in a mount table in the
// form of /proc/self/mountinfo.
std::vector<std::string> pseudoMountPoints(std::string_view mountinfo);
// The same for this process's mount table; empty when it cannot be read.
std::vector<std::string> pseudoMountPoints();

class FileSearch {
public:
  // A file found, as found.
  std::function<void(const FoundFile&)> OnFound;
  // The file being examined (one that passed the type filter); at most once per interval.
  std::function<void(const std::string& path)> OnProgress;
  // Time for the caller's pending work (window events); at most once per interval, between
  // entries and between chunks of a file.
  std::function<void()> OnPump;
  std::chrono::milliseconds interval{20};
  // Folders the walk does not enter (without a trailing "/"), besides the pseudo file
  // systems' mount points, which each run reads afresh from the mount table.
  std::unordered_set<std::string> skippedFolders;

  // Ends a running walk at its next entry or chunk. Any thread may call it.
  void requestStop() { stop_.store(true, std::memory_order_relaxed); }
  bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }

  enum class Result { Completed, Stopped, NotListed };
  // Walks `folder` (ending in "/"); NotListed when the folder itself cannot be listed. Clears
  // the stop request first.
  Result run(const std::string& folder, bool includeSubdirs, const SearchInfo& info);
  // The system's error number when the folder could not be listed.
  int listError() const { return listError_; }

private:
  struct Entry {
    std::string name;
    unsigned char type;
  };
  bool listFolder(const std::string& folder, std::vector<Entry>& out);
  void tick();
  bool bodyMatches(const SearchInfo& info, const std::string& path, FoundFile& row);

  std::unordered_set<std::string> skipped_; // skippedFolders and the pseudo mounts, per run
  std::atomic<bool> stop_{true};
  int listError_ = 0;
  std::chrono::steady_clock::time_point now_, lastPump_, lastProgress_;
  std::chrono::steady_clock::duration pumpGap_{};
  std::vector<KeywordMatcher> matchers_; // one per keyword slot
  ChunkScanner scanner_;
};

} // namespace quintex::search
