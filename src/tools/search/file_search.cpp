/*
 * Walks a folder tree with an explicit stack of listed folders and hands each match to OnFound.
 * run reads the mount table, prepares one matcher per keyword and then takes one entry at a time
 * from the top frame, testing type, name and contents in that order, so the costly read comes
 * last. tick, called per entry and per chunk of a file, keeps the clock in now_ and lets the
 * caller do its pending work. That work runs on the walking thread and may request a stop, which
 * is why stopRequested is asked after each tick.
 */
#include "file_search.h"

#include "platform/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quintex::search {
namespace {

// Mount table fields escape blanks and backslashes as \ooo.
std::string unescapeMountField(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The octal digits give the byte: \040 is 0*64 + 4*8 + 0 = 32, a blank. A backslash without
    // three octal digits after it is kept as it stands.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string_view o = s.substr(i + 1, 3);
      if (o.size() == 3 && o.find_first_not_of("01234567") == std::string_view::npos) {
        out += static_cast<char>((o[0] - '0') * 64 + (o[1] - '0') * 8 + (o[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool isPseudoFileSystem(std::string_view type) {
  // The views point at string literals, which live as long as the program, so the static set may
  // hold them without copies.
  static const std::unordered_set<std::string_view> kTypes = {
      "proc",    "sysfs",    "devpts",      "cgroup",    "cgroup2",    "securityfs",
      "debugfs", "tracefs",  "pstore",      "bpf",       "configfs",   "fusectl",
      "mqueue",  "efivarfs", "binfmt_misc", "selinuxfs", "rpc_pipefs", "nsfs"};
  return kTypes.count(type) != 0;
}

void statToRow(const struct stat& st, FoundFile& row) {
  row.size = static_cast<std::uint64_t>(st.st_size);
  row.mtime = st.st_mtim.tv_sec;
  row.mtimeNsec = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
}

} // namespace

std::vector<std::string> pseudoMountPoints(std::string_view table) {
  std::vector<std::string> out;
  while (!table.empty()) {
    const auto eol = table.find('\n');
    std::string_view line = table.substr(0, eol);
    table = eol == std::string_view::npos ? std::string_view() : table.substr(eol + 1);
    // id parent major:minor root mount-point options [optional...] - type source options
    std::vector<std::string_view> fields;
    while (!line.empty()) {
      const auto sp = line.find(' ');
      fields.push_back(line.substr(0, sp));
      line = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    }
    // Six fixed fields come first, then any number of optional ones up to "-", and the type
    // follows it. In "25 30 0:23 / /proc rw - proc proc rw" the dash is field 6, the type field 7
    // and the mount point field 4.
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 5 || dash + 1 >= fields.size()) continue;
    if (!isPseudoFileSystem(fields[dash + 1])) continue;
    std::string point = unescapeMountField(fields[4]);
    while (point.size() > 1 && point.back() == '/') point.pop_back();
    // A root mount is left out, since run would otherwise return at once for a search that starts
    // at "/".
    if (point != "/") out.push_back(std::move(point));
  }
  return out;
}

std::vector<std::string> pseudoMountPoints() {
  const auto table = readSmallFile("/proc/self/mountinfo");
  return table ? pseudoMountPoints(*table) : std::vector<std::string>{};
}

bool FileSearch::listFolder(const std::string& folder, std::vector<Entry>& out) {
  out.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    out.push_back({std::string(name), e->d_type});
  }
  ::closedir(dir);
  return true;
}

// After a pump of 5 ms the next one waits the default interval of 20 ms, after 100 ms it waits
// 100, after 3 s it waits 250. interval must not exceed 250 ms, because clamp needs its lower
// bound below or equal to the upper. now_ keeps the time from before the pump.
void FileSearch::tick() {
  now_ = std::chrono::steady_clock::now();
  if (now_ - lastPump_ >= pumpGap_) {
    if (OnPump) OnPump();
    lastPump_ = std::chrono::steady_clock::now();
    // A pump that took long (a busy window painting many rows) is followed by as long a stretch
    // of walking, so the search keeps at least half of the time; one held up by the user (a
    // menu, a message box) does not leave the window without events for long.
    pumpGap_ = std::clamp<std::chrono::steady_clock::duration>(lastPump_ - now_, interval,
                                                               std::chrono::milliseconds(250));
  }
}

FileSearch::Result FileSearch::run(const std::string& folder, bool includeSubdirs,
                                   const SearchInfo& info) {
  stop_.store(false, std::memory_order_relaxed);
  // Built anew for each run, so changes to skippedFolders or to the mounts take effect with the
  // next one.
  skipped_ = skippedFolders;
  for (std::string& p : pseudoMountPoints()) skipped_.insert(std::move(p));
  matchers_.clear();
  for (const std::string& k : info.Keywords) matchers_.emplace_back(k, info.CaseSensitive);
  lastPump_ = lastProgress_ = std::chrono::steady_clock::now();
  pumpGap_ = interval;

  struct Frame {
    std::string folder;
    std::vector<Entry> entries;
    std::size_t next = 0;
  };
  std::vector<Frame> stack(1);
  stack[0].folder = folder;
  {
    // A start inside a skipped folder finds nothing and still counts as completed: with /proc
    // skipped, "/proc/sys/" ends here. The added "/" keeps "/process" from matching.
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    for (const std::string& skipped : skipped_)
      if (root == skipped || root.starts_with(skipped + "/")) return Result::Completed;
  }
  if (!listFolder(folder, stack[0].entries)) {
    // Taken right after the failed opendir, before another call can change errno.
    listError_ = errno;
    return Result::NotListed;
  }

  std::string path;
  FoundFile row;
  while (!stack.empty()) {
    // f and e refer into the stack, and push_back below may move its frames. Neither may be used
    // after it, hence the continue that follows.
    Frame& f = stack.back();
    if (f.next == f.entries.size()) {
      stack.pop_back();
      continue;
    }
    const Entry& e = f.entries[f.next++];
    tick();
    if (stopRequested()) return Result::Stopped;

    path.assign(f.folder).append(e.name);
    bool isDir = e.type == DT_DIR, isFile = e.type == DT_REG, haveStat = false;
    struct stat st;
    // The listing gives no usable type for links, nor on file systems that report DT_UNKNOWN, so
    // these cost an lstat; other entries are classified without one.
    if (e.type == DT_LNK || e.type == DT_UNKNOWN) {
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        // A link to a file counts as the file; one to a folder is not followed.
        isFile = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      } else {
        isDir = S_ISDIR(st.st_mode);
        isFile = S_ISREG(st.st_mode);
      }
      haveStat = isFile;
    }
    if (isDir) {
      // path has no trailing "/" here, which is the form that skipped_ holds.
      if (!includeSubdirs || skipped_.count(path)) continue;
      Frame sub;
      sub.folder = path + "/";
      // A subfolder that cannot be listed is passed over silently; only the starting folder gives
      // NotListed.
      if (listFolder(sub.folder, sub.entries)) stack.push_back(std::move(sub));
      continue;
    }
    if (!isFile || !typeAdmits(info, e.name)) continue;

    if (OnProgress && now_ - lastProgress_ >= interval) {
      lastProgress_ = now_;
      OnProgress(path);
    }
    // The name is tried first, so a file that matches by name is not opened.
    bool found = info.NoKeyword;
    if (!found && info.FindInName) found = nameMatches(info, e.name);
    if (!found && info.FindInBody) {
      found = bodyMatches(info, path, row);
      // A stop makes bodyMatches return false as well, so it has to be told apart from a file
      // without a match.
      if (stopRequested()) return Result::Stopped;
      haveStat = found;
      if (found) {
        // bodyMatches filled the row from the file it read.
        row.path = path;
        if (OnFound) OnFound(row);
        continue;
      }
    }
    if (!found) continue;
    if (haveStat) {
      statToRow(st, row);
    } else {
      if (::stat(path.c_str(), &st) != 0) continue; // gone since the listing
      statToRow(st, row);
    }
    row.path = path;
    if (OnFound) OnFound(row);
  }
  return Result::Completed;
}

bool FileSearch::bodyMatches(const SearchInfo& info, const std::string& path, FoundFile& row) {
  // Non-blocking, so that a FIFO put in a file's place since the listing cannot hang the walk.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  auto read = [fd](unsigned char* into, std::size_t max) -> long {
    for (;;) {
      const ssize_t n = ::read(fd, into, max);
      if (n < 0 && errno == EINTR) continue;
      return static_cast<long>(n);
    }
  };
  auto afterChunk = [this] {
    tick();
    return stopRequested();
  };
  bool first = true;
  const bool found = combineKeywords(info, [&](const std::string& k) {
    if (stopRequested()) return false;
    // Each further keyword reads the file again from its start; the first one finds the offset at
    // 0 already.
    if (!first && ::lseek(fd, 0, SEEK_SET) != 0) return false;
    first = false;
    // The keyword's address gives its index, which picks the matcher built for it in run. This
    // holds only while combineKeywords passes references to the elements of info.Keywords and not
    // copies.
    const auto slot = static_cast<std::size_t>(&k - info.Keywords.data());
    return scanner_.scan(matchers_[slot], read, afterChunk) == ScanOutcome::Found;
  });
  ::close(fd);
  if (found) statToRow(st, row);
  // A scan cut short by a stop proves nothing, so its result is dropped.
  return found && !stopRequested();
}

} // namespace quintex::search
