#include "archive/engine/file_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quintex::archive {

FileReader::FileReader(std::size_t bufferSize) : buf_(bufferSize) {}

FileReader::~FileReader() { close(); }

bool FileReader::open(const std::string& path) {
  close();
  // O_NONBLOCK keeps a FIFO from hanging the open; it is refused just below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = std::uint64_t(st.st_size);
  bufLen_ = 0;
  fetched_ = 0;
  return true;
}

void FileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  bufLen_ = 0;
}

std::size_t FileReader::rawRead(std::uint64_t pos, void* dst, std::size_t n) {
  std::size_t done = 0;
  auto* out = static_cast<unsigned char*>(dst);
  while (done < n) {
    ssize_t got = ::pread(fd_, out + done, n - done, off_t(pos + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += std::size_t(got);
  }
  fetched_ += done;
  return done;
}

std::size_t FileReader::readAt(std::uint64_t pos, void* dst, std::size_t n) {
  if (fd_ < 0 || n == 0 || pos >= size_) return 0;
  if (n > size_ - pos) n = std::size_t(size_ - pos);
  auto* out = static_cast<unsigned char*>(dst);
  std::size_t done = 0;
  while (done < n) {
    std::uint64_t p = pos + done;
    if (p >= bufPos_ && p < bufPos_ + bufLen_) {
      std::size_t off = std::size_t(p - bufPos_);
      std::size_t take = std::min(n - done, bufLen_ - off);
      std::memcpy(out + done, buf_.data() + off, take);
      done += take;
      continue;
    }
    std::size_t want = n - done;
    if (want >= buf_.size()) return done + rawRead(p, out + done, want);
    bufPos_ = p;
    bufLen_ = rawRead(p, buf_.data(), buf_.size());
    if (bufLen_ == 0) break;
  }
  return done;
}

std::size_t FileReader::appendAt(std::uint64_t pos, std::string& out, std::size_t n) {
  if (pos >= size_) return 0;
  if (n > size_ - pos) n = std::size_t(size_ - pos);
  std::size_t old = out.size();
  out.resize(old + n);
  std::size_t got = readAt(pos, out.data() + old, n);
  out.resize(old + got);
  return got;
}

} // namespace quintex::archive
