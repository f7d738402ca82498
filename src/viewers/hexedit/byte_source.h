#pragma once
// Where the bytes of a hex document come from. A source has a size fixed when it is opened;
// reads may still come back short when another program shrinks the file underneath us.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quintex::hexedit {

// A file that cannot be opened, read or written; what() names the file and the system's reason.
class HexFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Copies up to `count` bytes starting at `offset` into `out` and returns how many were
  // copied: fewer than asked only past the end, or when the underlying file has shrunk.
  virtual std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t count) = 0;
};

class MemoryByteSource final : public ByteSource {
public:
  MemoryByteSource() = default;
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t count) override;
  // Appends and returns the offset the bytes start at (the edit buffer grows only at its end,
  // so offsets handed out stay valid).
  std::uint64_t append(const std::uint8_t* data, std::size_t count);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

// A file read with pread through a small cache of fixed-size pages. No mapping: a mapped file
// that another program truncates kills the reader with SIGBUS, a short pread does not.
class FileByteSource final : public ByteSource {
public:
  static constexpr std::size_t kDefaultPageSize = 64 * 1024;
  static constexpr std::size_t kDefaultPageBudget = 64; // 4 MiB whatever the file size

  // Opens `path` for reading; throws HexFileError.
  explicit FileByteSource(const std::string& path, std::size_t pageSize = kDefaultPageSize,
                          std::size_t pageBudget = kDefaultPageBudget);
  // Takes ownership of an open descriptor (a freshly saved file is read through the
  // descriptor it was written with).
  FileByteSource(int fd, const std::string& path, std::size_t pageSize = kDefaultPageSize,
                 std::size_t pageBudget = kDefaultPageBudget);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  std::uint64_t size() const override { return size_; }
  std::size_t read(std::uint64_t offset, std::uint8_t* out, std::size_t count) override;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // How many pages are held now; never more than the budget.
  std::size_t pagesHeld() const { return pages_.size(); }

private:
  struct Page {
    std::uint64_t index = 0;
    std::uint64_t lastUse = 0;
    std::size_t valid = 0; // bytes read into it; short at the end or after a truncation
    std::unique_ptr<std::uint8_t[]> data;
  };
  void init();
  Page& page(std::uint64_t index);

  int fd_ = -1;
  std::string path_;
  std::uint64_t size_ = 0;
  std::size_t pageSize_;
  std::size_t pageBudget_;
  std::uint64_t clock_ = 0;
  std::vector<Page> pages_;
};

} // namespace quintex::hexedit
