#include "viewers/hex_dump.h"

#include "platform/safe_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quintex::viewers {
namespace {

// Each entry is the byte's two digits, its blank and one byte of padding, so that a byte
// becomes one 4-byte copy; the padding is overwritten by the next byte's digits or the CR.
using Entry = std::array<char, 4>;

constexpr std::array<Entry, 256> makeTable() {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<Entry, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = Entry{digits[b >> 4], digits[b & 15], ' ', ' '};
  return t;
}

constexpr std::array<Entry, 256> kTable = makeTable();

constexpr std::size_t kRow = 16;
constexpr std::size_t kRowText = 3 * kRow + 2;
// A multiple of 16, so only the last block of a file can end inside a row. Large enough
// that system calls cost nothing next to the conversion, small enough to stay in cache.
constexpr std::size_t kBlock = std::size_t{1} << 18;

class ReadError {
public:
  explicit ReadError(int err) : err_(err) {}
  int err() const { return err_; }

private:
  int err_;
};

// Fills `buf` from `fd` as far as it can; short only at the end of the data.
std::size_t readBlock(int fd, std::uint8_t* buf, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buf + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ReadError(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

struct Source {
  int fd = -1;
  struct stat st {};
  ~Source() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the source; only a regular file is dumped (a pipe or a device may never end).
HexDumpResult openSource(const std::string& path, Source& src) {
  src.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (src.fd < 0 || ::fstat(src.fd, &src.st) != 0 || S_ISDIR(src.st.st_mode))
    return {HexDumpStatus::SourceNotOpened, {}};
  if (!S_ISREG(src.st.st_mode)) return {HexDumpStatus::Failed, notRegularFileMessage(path)};
  ::posix_fadvise(src.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return {};
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

HexDumpResult targetIsSource(const std::string& dstName) {
  return {HexDumpStatus::Failed, "Cannot write \"" + dstName + "\": it is the file being dumped"};
}

// Dumps the size the source had when opened: a file that grows meanwhile gives its old
// length, one that shrinks is an error (its dump would be silently short).
template <typename Sink>
HexDumpResult dump(const std::string& srcPath, Source& src, Sink&& sink) {
  auto in = std::make_unique<std::uint8_t[]>(kBlock);
  auto out = std::make_unique<char[]>(kBlock / kRow * kRowText);
  std::uint64_t left = static_cast<std::uint64_t>(src.st.st_size);
  try {
    while (left > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
      const std::size_t n = readBlock(src.fd, in.get(), want);
      if (n < want)
        return {HexDumpStatus::Failed,
                "Cannot read \"" + srcPath + "\": the file was shortened while it was dumped"};
      sink(std::string_view(out.get(), formatHexDump(in.get(), n, out.get())));
      left -= n;
    }
  } catch (const ReadError& e) {
    return {HexDumpStatus::Failed, "Cannot read \"" + srcPath + "\": " + std::strerror(e.err())};
  } catch (const FileWriteError& e) {
    return {HexDumpStatus::Failed, e.what()};
  }
  return {};
}

} // namespace

std::uint64_t hexDumpSize(std::uint64_t size) {
  const std::uint64_t rest = size % kRow;
  return size / kRow * kRowText + (rest ? 3 * rest + 2 : 0);
}

std::size_t formatHexDump(const std::uint8_t* in, std::size_t n, char* out) {
  char* o = out;
  const std::uint8_t* end = in + n / kRow * kRow;
  for (; in != end; in += kRow, o += kRowText) {
    for (std::size_t k = 0; k < kRow; ++k) std::memcpy(o + 3 * k, kTable[in[k]].data(), 4);
    o[3 * kRow] = '\r';
    o[3 * kRow + 1] = '\n';
  }
  const std::size_t rest = n % kRow;
  if (rest) {
    for (std::size_t k = 0; k < rest; ++k) std::memcpy(o + 3 * k, kTable[in[k]].data(), 4);
    o[3 * rest] = '\r';
    o[3 * rest + 1] = '\n';
    o += 3 * rest + 2;
  }
  return static_cast<std::size_t>(o - out);
}

HexDumpResult WriteHexDump(const std::string& srcPath, const std::string& dstPath) {
  Source src;
  if (HexDumpResult r = openSource(srcPath, src); r.status != HexDumpStatus::Ok) return r;
  // Writing the dump over its own source would destroy the bytes still to be read.
  struct stat dst;
  if (::stat(resolveLinks(dstPath).c_str(), &dst) == 0 && sameFile(dst, src.st))
    return targetIsSource(dstPath);
  try {
    SafeFileWriter writer(dstPath);
    writer.reserve(hexDumpSize(static_cast<std::uint64_t>(src.st.st_size)));
    HexDumpResult r = dump(srcPath, src, [&](std::string_view text) { writer.write(text); });
    if (r.status == HexDumpStatus::Ok) writer.commit();
    return r;
  } catch (const FileWriteError& e) {
    return {HexDumpStatus::Failed, e.what()};
  }
}

HexDumpResult WriteHexDumpToFd(const std::string& srcPath, int dstFd, const std::string& dstName) {
  Source src;
  if (HexDumpResult r = openSource(srcPath, src); r.status != HexDumpStatus::Ok) return r;
  struct stat dst;
  if (::fstat(dstFd, &dst) == 0 && sameFile(dst, src.st)) return targetIsSource(dstName);
  return dump(srcPath, src, [&](std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::write(dstFd, text.data(), text.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileWriteError("Cannot write \"" + dstName + "\": " + std::strerror(errno));
      }
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  });
}

} // namespace quintex::viewers
