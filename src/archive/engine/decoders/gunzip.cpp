#include "archive/engine/decoders/gunzip.h"

#include "archive/engine/decoders/bit_input.h"
#include "archive/engine/decoders/inflate_stream.h"
#include "archive/engine/errors.h"

namespace quintex::archive {

namespace {

// Passes blocks on and keeps the member's CRC-32 and length.
class MemberCheck final : public Sink {
public:
  explicit MemberCheck(Sink& next) : next_(next) {}
  std::size_t consume(const std::uint8_t* p, std::size_t n) override {
    const std::size_t k = next_.consume(p, n);
    crc_ = crc32Running(crc_, p, k);
    size_ += k;
    return k;
  }
  void restart() {
    crc_ = CRC_MASK;
    size_ = 0;
  }
  std::uint32_t crc() const { return crc_ ^ CRC_MASK; }
  std::uint64_t size() const { return size_; }

private:
  Sink& next_;
  std::uint32_t crc_ = CRC_MASK;
  std::uint64_t size_ = 0;
};

} // namespace

GunzipResult gunzip(Source& source, Sink& out) {
  GunzipResult r;
  BitInput in(source);
  MemberCheck check(out);
  auto next = [&]() -> int { return in.has(8) ? int(in.get(8)) : -1; };
  try {
    for (bool first = true;; first = false) {
      if (!first) {
        // Another member follows only where a gzip header begins.
        if (!in.has(16)) break;
        const std::uint32_t two = in.peek(16);
        if (!isGzipMagic(std::uint8_t(two & 0xFF), std::uint8_t(two >> 8))) break;
      }
      GzipHeader h;
      if (!readGzipHeader(next, h)) return r;
      if (!isGzipMagic(h.magic[0], h.magic[1])) {
        r.error = E_UNSUPPORTEDMETHOD;
        return r;
      }
      if (h.flags & kGzFlagMultiPart) {
        r.error = E_MULTIPARTGZIP;
        return r;
      }
      if (h.flags & kGzFlagEncrypted) {
        r.error = E_PASSWORD;
        return r;
      }
      if (h.method != 8) {
        r.error = E_UNSUPPORTEDMETHOD;
        return r;
      }
      check.restart();
      inflateStream(in, check);
      check.flush();
      in.alignToByte();
      if (!in.has(64)) return r;
      const std::uint32_t crc = in.get(32);
      const std::uint32_t isize = in.get(32);
      r.written += check.size();
      if (crc != check.crc() || isize != std::uint32_t(check.size())) return r;
      ++r.members;
    }
  } catch (const MemberError&) {
    check.flush();
    return r;
  }
  r.ok = r.members > 0;
  return r;
}

void Gunzip(Source& in, Sink& out, const DecodeParams&) {
  const GunzipResult r = gunzip(in, out);
  out.flush();
  if (r.error != 0) throw MemberError{r.error};
  if (!r.ok) throw MemberError{0};
}

} // namespace quintex::archive
