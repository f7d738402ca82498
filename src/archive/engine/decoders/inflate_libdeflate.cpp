// Method 8 for members that fit in memory: libdeflate decodes the whole member in one call,
// several times faster than a streaming inflate. Larger members, members of unknown size and
// streams libdeflate refuses (damaged data, more output than declared) go through zlib's
// streaming inflate, whose rules for damaged data (InflateZlib) then hold: the packed bytes
// already read are handed to it from memory.
#include <libdeflate.h>
#include <memory>

#include "archive/engine/decoders/stage.h"

namespace quintex::archive {

namespace {

// Work buffers of the thread, kept from member to member and allocated once at the largest size
// they serve: memory is only committed where a member touches it, and a buffer that grew with
// every larger member would fault its pages in afresh each time.
struct WholeBuffers {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::unique_ptr<std::uint8_t[]> in, out;
  ~WholeBuffers() {
    if (d) libdeflate_free_decompressor(d);
  }
  void reserve() {
    if (!in) in.reset(new std::uint8_t[kWholeInflateLimit + 1]);
    if (!out) out.reset(new std::uint8_t[kWholeInflateLimit]);
  }
};

} // namespace

void InflateWhole(Source& source, Sink& sink, const DecodeParams& params) {
  if (params.packedSize > kWholeInflateLimit || params.unpackedSize > kWholeInflateLimit ||
      params.unpackedSize == 0) {
    InflateZlib(source, sink, params);
    return;
  }
  thread_local WholeBuffers b;
  if (!b.d) {
    InflateZlib(source, sink, params);
    return;
  }
  const std::size_t packed = std::size_t(params.packedSize);
  const std::size_t unpacked = std::size_t(params.unpackedSize);
  b.reserve();
  const std::size_t got = source.readMany(b.in.get(), packed);
  if (source.cancelled()) throw MemberError{0};
  std::size_t actual = 0;
  const libdeflate_result r =
      libdeflate_deflate_decompress(b.d, b.in.get(), got, b.out.get(), unpacked, &actual);
  if (r == LIBDEFLATE_SUCCESS) {
    sink.putBlock(b.out.get(), actual);
    return;
  }
  MemorySource again(b.in.get(), got);
  InflateZlib(again, sink, params);
}

} // namespace quintex::archive
