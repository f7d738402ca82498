#include "archive/engine/extract/safe_target.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quintex::archive {

std::optional<StoredPath> splitStoredName(const std::string& stored, bool useStoredDirs) {
  if (stored.find('\0') != std::string::npos) return std::nullopt;
  std::string s = stored;
  for (char& c : s)
    if (c == '\\') c = '/';
  std::size_t start = 0;
  // A drive prefix ("C:"), then any leading separators.
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
    start = 2;
  while (start < s.size() && s[start] == '/') ++start;

  std::vector<std::string> parts;
  std::size_t p = start;
  for (;;) {
    std::size_t q = s.find('/', p);
    parts.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  StoredPath out;
  out.name = parts.back();
  parts.pop_back();
  if (out.name.empty() || out.name == "." || out.name == "..") return std::nullopt;
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (out.folders.empty()) return std::nullopt;
      out.folders.pop_back();
      continue;
    }
    out.folders.push_back(part);
  }
  if (!useStoredDirs) out.folders.clear();
  return out;
}

SafeTarget::~SafeTarget() { close(); }

bool SafeTarget::open(const std::string& base) {
  close();
  fd_ = ::open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd_ >= 0;
}

void SafeTarget::dropCache() const {
  if (cachedFd_ >= 0) ::close(cachedFd_);
  cachedFd_ = -1;
  cachedPath_.clear();
}

void SafeTarget::close() {
  dropCache();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int SafeTarget::folderFd(const StoredPath& p, bool create) const {
  if (fd_ < 0) return -1;
  if (p.folders.empty()) return fd_;
  if (cachedFd_ >= 0 && cachedPath_ == p.folders) return cachedFd_;
  dropCache();
  int dir = fd_;
  for (const std::string& part : p.folders) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(dir, part.c_str(), flags);
    if (next < 0 && errno == ENOENT && create) {
      if (::mkdirat(dir, part.c_str(), 0777) == 0 || errno == EEXIST)
        next = ::openat(dir, part.c_str(), flags);
    }
    const int e = errno;
    if (dir != fd_) ::close(dir);
    if (next < 0) {
      errno = e;
      return -1;
    }
    dir = next;
  }
  cachedFd_ = dir;
  cachedPath_ = p.folders;
  return dir;
}

SafeTarget::Kind SafeTarget::probe(const StoredPath& p, bool* readOnlyOrHidden) const {
  const int dir = folderFd(p, false);
  if (dir < 0) return Kind::Missing;
  struct stat st {};
  if (::fstatat(dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Missing;
  if (readOnlyOrHidden) *readOnlyOrHidden = !(st.st_mode & S_IWUSR) || p.name[0] == '.';
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Directory;
  return Kind::Other;
}

int SafeTarget::create(const StoredPath& p) const {
  const int dir = folderFd(p, true);
  if (dir < 0) return -1;
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dir, p.name.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Created anew: whatever is in the place (a file, a symbolic link, a hard link to a file
    // elsewhere) is removed first, never written through. A folder there stays and fails.
    struct stat st {};
    if (::fstatat(dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    ::unlinkat(dir, p.name.c_str(), 0);
    fd = ::openat(dir, p.name.c_str(), flags, 0666);
  }
  return fd;
}

int SafeTarget::createReplacing(const StoredPath& p, std::string& temp) const {
  temp.clear();
  const int dir = folderFd(p, true);
  if (dir < 0) return -1;
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dir, p.name.c_str(), flags, 0666);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat st {};
  if (::fstatat(dir, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".quintex-%ld-%u.part", long(::getpid()), ++counter);
    fd = ::openat(dir, name, flags, 0666);
    if (fd >= 0) {
      temp = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool SafeTarget::commit(const StoredPath& p, const std::string& temp) const {
  if (temp.empty()) return true;
  const int dir = folderFd(p, false);
  if (dir >= 0 && ::renameat(dir, temp.c_str(), dir, p.name.c_str()) == 0) return true;
  const int e = errno;
  discard(p, temp);
  errno = e;
  return false;
}

void SafeTarget::discard(const StoredPath& p, const std::string& temp) const {
  if (temp.empty()) return;
  const int dir = folderFd(p, false);
  if (dir >= 0) ::unlinkat(dir, temp.c_str(), 0);
}

bool SafeTarget::createFolders(const StoredPath& p) const { return folderFd(p, true) >= 0; }

} // namespace quintex::archive
