/*
 * Copies one regular file block by block and makes the result visible under its final name as the
 * last step, after contents, mode and times are complete. The copy dialog calls makeDestFolder
 * once, then builds each target with fileNameOf and passes it to copyFoundFile. Failures come back
 * as a plain false, with no reason attached.
 */
#include "file_copy.h"

#include "platform/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quintex::search {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// write may take fewer bytes than it was offered, so the rest is offered again until none is left;
// a call interrupted by a signal is simply repeated.
bool writeAll(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Puts `tmp` at `dest` without replacing anything there.
bool renameNoReplace(const std::string& tmp, const std::string& dest) {
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link fails as well when dest exists.
  if (::link(tmp.c_str(), dest.c_str()) != 0) return false;
  ::unlink(tmp.c_str());
  return true;
}

} // namespace

std::string fileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool makeDestFolder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  struct stat st;
  // stat follows links, so a link to a folder is accepted, while a plain file of that name gives
  // false.
  if (::stat(f.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return ::mkdir(f.c_str(), 0777) == 0;
}

bool copyFoundFile(const std::string& source, const std::string& dest, bool overwrite,
                   const std::function<void()>& betweenBlocks) {
  // Non-blocking: a FIFO in the source's place must not hang the copy.
  const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat src;
  if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
    ::close(in);
    return false;
  }
  struct stat there;
  const bool exists = ::lstat(dest.c_str(), &there) == 0;
  // Device and inode recognise the source under another path or hard link too. Without
  // overwriting, this is only an early exit: renameNoReplace decides at the end.
  if (exists && (!overwrite || (there.st_dev == src.st_dev && there.st_ino == src.st_ino) ||
                 S_ISDIR(there.st_mode))) {
    ::close(in);
    return false;
  }

  std::string tmp = folderOf(dest) + "/.quintex-copy-XXXXXX";
  // mkostemp replaces the X's inside tmp itself. Being in the destination's folder keeps the later
  // rename within one directory.
  const int out = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<unsigned char> block(kBlock);
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!writeAll(out, block.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
    // Only full blocks count: a file of 2.5 blocks, read as 1, 1 and 0.5, gives two calls.
    if (betweenBlocks && static_cast<std::size_t>(n) == block.size()) betweenBlocks();
  }
  // Permission bits as the source's; set-id bits are not handed to a copy the user owns.
  ok = ok && ::fchmod(out, src.st_mode & 0777) == 0;
  // The times are set after the last write, which would otherwise move the modification time
  // again.
  const struct timespec times[2] = {src.st_atim, src.st_mtim};
  ok = ok && ::futimens(out, times) == 0;
  // close stands first so that it runs even when ok is already false; its own failure can report a
  // write that did not reach the disk.
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (ok) ok = overwrite ? ::rename(tmp.c_str(), dest.c_str()) == 0 : renameNoReplace(tmp, dest);
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

} // namespace quintex::search
