#pragma once
// Positioned reads from an archive through one reusable buffer, so that a directory walk that
// reads many small fields costs one system call per buffer, not one per field. Sizes and
// positions are 64-bit; a read past the end returns what is there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quintex::archive {

class FileReader {
public:
  explicit FileReader(std::size_t bufferSize = 64 * 1024);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens a regular file for reading; false when it is missing, not a file or unreadable.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }

  // Copies up to n bytes at pos; returns how many were there (fewer only at the end of file
  // or on a read error).
  std::size_t readAt(std::uint64_t pos, void* dst, std::size_t n);
  bool readExact(std::uint64_t pos, void* dst, std::size_t n) { return readAt(pos, dst, n) == n; }
  // Appends up to n bytes at pos to out; returns how many were appended.
  std::size_t appendAt(std::uint64_t pos, std::string& out, std::size_t n);

  // Bytes fetched from the file by system calls since open (for measuring detection).
  std::uint64_t bytesFetched() const { return fetched_; }

private:
  std::size_t rawRead(std::uint64_t pos, void* dst, std::size_t n);

  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::vector<unsigned char> buf_;
  std::uint64_t bufPos_ = 0;
  std::size_t bufLen_ = 0;
  std::uint64_t fetched_ = 0;
};

} // namespace quintex::archive
