#pragma once
// The data path every member decoder shares: a source that reads the member's packed slice of
// the archive in blocks of at most 32768 bytes and deciphers it as it is read, and a sink that
// writes the decoded bytes to the target file in blocks of at most 32768 bytes, keeps the
// running CRC and reports progress. Decoders pull from the source and push to the sink, so
// whatever the member's size they hold only their fixed tables and windows.
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>

#include "archive/engine/file_reader.h"

namespace quintex::archive {

inline constexpr std::uint32_t CRC_MASK = 0xFFFFFFFFu;
inline constexpr std::size_t kBlockSize = 32768;

// The engine's running check values: one member is decoded at a time in the whole program.
extern std::uint32_t Crc32Val;
extern std::uint16_t Crc16Val;
std::uint16_t crc16Update(std::uint16_t crc, const void* data, std::size_t n);

enum TDataType { dtHeader, dtData };
enum TEncryptionMethod { emNone, emAES2_128, emAES2_192, emAES2_256, emZIP_v2, emUnsupported };

// A member's decoding parameters, from its central header.
struct TInflateRec {
  std::uint16_t BitFlag = 0;
  std::uint16_t Method = 0;
  std::uint64_t PackedSize = 0;    // without the encryption overhead
  std::uint64_t UnpackedSize = 0;
};

// Ends the member being decoded. code != 0: an error the owner is told about (25116, 25305,
// 25160, 25136); code 0: a quiet end (damaged data, cancel) that only the check reveals.
struct MemberError {
  int code = 0;
};

// p * 100 / w rounded to nearest, ties to even; 0 when w is 0 or the result is not positive;
// at most 100.
int progressPercent(std::uint64_t part, std::uint64_t whole);

// Deciphers packed bytes in place as they are read.
class Decipher {
public:
  virtual ~Decipher() = default;
  virtual void decrypt(std::uint8_t* p, std::size_t n) = 0;
};

class MemberSource {
public:
  MemberSource(FileReader& file, std::uint64_t pos, std::uint64_t packed, Decipher* decipher,
               const std::function<bool()>& cancelled)
      : file_(file), pos_(pos), left_(packed), decipher_(decipher), cancelled_(cancelled) {}

  // Up to min(n, 32768, bytes left) packed bytes; 0 at the end of the member, on a read error
  // or after a cancel.
  std::size_t read(std::uint8_t* buf, std::size_t n);
  std::uint64_t left() const { return left_; }
  bool cancelled() const { return cancelled_ && cancelled_(); }

private:
  FileReader& file_;
  std::uint64_t pos_;
  std::uint64_t left_;
  Decipher* decipher_;
  const std::function<bool()>& cancelled_;
};

// Byte-at-a-time access to a source for the bit readers of the decoders.
class ByteInput {
public:
  explicit ByteInput(MemberSource& src) : src_(src), buf_(new std::uint8_t[kBlockSize]) {}
  // Next byte, or -1 when the member's packed bytes are used up.
  int next() {
    if (at_ == len_ && !refill()) return -1;
    return buf_[at_++];
  }
  MemberSource& source() { return src_; }

private:
  bool refill() {
    len_ = src_.read(buf_.get(), kBlockSize);
    at_ = 0;
    return len_ > 0;
  }
  MemberSource& src_;
  std::unique_ptr<std::uint8_t[]> buf_;
  std::size_t at_ = 0, len_ = 0;
};

// Writes decoded bytes to the target. Also the engine's ExtractWriteProc: every byte written
// updates Crc32Val.
class MemberSink {
public:
  struct Progress {
    std::uint64_t* archiveDone = nullptr;   // bytes of the whole extraction done
    std::uint64_t archiveTotal = 0;
    std::function<void(int byFile, int byArchive)> report;  // messages pumped, OnProgress
    std::function<void(int code)> reportError;               // OnError, the work going on
    std::function<bool()> cancelled;
  };

  MemberSink(int fd, std::uint64_t unpacked, Progress progress);
  ~MemberSink();
  MemberSink(const MemberSink&) = delete;
  MemberSink& operator=(const MemberSink&) = delete;

  void put(const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
      std::size_t room = kBlockSize - used_;
      std::size_t k = n < room ? n : room;
      std::memcpy(buf_ + used_, p, k);
      used_ += k;
      p += k;
      n -= k;
      if (used_ == kBlockSize) flush();
    }
  }
  void putByte(std::uint8_t b) {
    buf_[used_++] = b;
    if (used_ == kBlockSize) flush();
  }
  // Writes a whole block at once (the Deflate64 window), bypassing the staging buffer.
  void putBlock(const std::uint8_t* p, std::size_t n);
  // Writes the staged bytes and reports progress; ends the member (MemberError) on a failed
  // write or a cancel.
  void flush();

  std::uint64_t written() const { return written_; }
  bool cancelled() const { return progress_.cancelled && progress_.cancelled(); }

private:
  void writeOut(const std::uint8_t* p, std::size_t n);

  int fd_;
  std::uint64_t unpacked_;
  Progress progress_;
  std::uint8_t* buf_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
};

// One decoder per method family; each reads the source to its end (or the unpacked size) and
// pushes every decoded byte to the sink.
struct DecodeJob {
  MemberSource& in;
  MemberSink& out;
  TInflateRec rec;
};

void Unstore(DecodeJob& job);
void Unshrink(DecodeJob& job);
void Unreduce(DecodeJob& job, int factor);
void Explode(DecodeJob& job);
// Our inflater: Deflate (32 KiB window) or, with deflate64, Enhanced Deflate (64 KiB window).
void Inflate(DecodeJob& job, bool deflate64);
// zlib's raw inflate for method 8.
void InflateZlib(DecodeJob& job);

} // namespace quintex::archive
