// Method 8 through zlib's raw inflate (no zlib header, 32 KiB window). Output is asked for in
// blocks of at most 32768 bytes, never more than the unpacked bytes left; a data error drops
// the block in which it was found and ends the member quietly.
#include <memory>
#include <zlib.h>

#include "archive/engine/decoders/stage.h"

namespace quintex::archive {

void InflateZlib(Source& source, Sink& sink, const DecodeParams& params) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw MemberError{0};
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};
  std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[kBlockSize]);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[kBlockSize]);
  std::uint64_t left = params.unpackedSize;
  bool inputDone = false;
  while (left > 0) {
    if (source.cancelled()) throw MemberError{0};
    const std::size_t want = left < kBlockSize ? std::size_t(left) : kBlockSize;
    z.next_out = out.get();
    z.avail_out = unsigned(want);
    int rc = Z_OK;
    while (z.avail_out > 0) {
      if (z.avail_in == 0 && !inputDone) {
        const std::size_t n = source.read(in.get(), kBlockSize);
        if (n == 0) inputDone = true;
        z.next_in = in.get();
        z.avail_in = unsigned(n);
      }
      rc = inflate(&z, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) break;
      if (rc == Z_BUF_ERROR && inputDone) break; // the stream is cut short
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw MemberError{0};
    }
    const std::size_t got = want - z.avail_out;
    sink.putBlock(out.get(), got);
    left -= got;
    if (rc == Z_STREAM_END || (inputDone && z.avail_in == 0 && got < want)) break;
  }
}

} // namespace quintex::archive
