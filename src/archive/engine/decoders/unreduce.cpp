// Reduce (ZIP methods 2-5, "Expanding" in PKWARE APPNOTE 5.2): probabilistic follower sets
// feeding a run-length/copy expander keyed on DLE (144), with compression factor 1-4. Copies
// come from a 4096-byte circular window that starts zero-filled, so a copy reaching before the
// first byte yields zeros. Decoding ends at the unpacked size or when the packed bytes run out.
#include <cstring>
#include <memory>

#include "archive/engine/decoders/bit_input.h"

namespace quintex::archive {

namespace {

int followerBits(int n) {
  if (n <= 1) return n == 1 ? 1 : 0;
  if (n <= 2) return 1;
  if (n <= 4) return 2;
  if (n <= 8) return 3;
  if (n <= 16) return 4;
  if (n <= 32) return 5;
  return 6;
}

struct ReduceState {
  std::uint8_t followers[256][64];
  std::uint8_t count[256];
  std::uint8_t window[4096];
};

} // namespace

void Unreduce(Source& source, Sink& out, const DecodeParams& params) {
  const int factor = params.variant;
  auto s = std::make_unique<ReduceState>();
  std::memset(s->window, 0, sizeof s->window);
  BitInput in(source);
  const std::uint64_t limit = params.unpackedSize;
  std::uint64_t produced = 0;
  unsigned wpos = 0;
  auto emit = [&](std::uint8_t b) {
    s->window[wpos] = b;
    wpos = (wpos + 1) & 4095;
    out.putByte(b);
    ++produced;
  };
  const unsigned lenMask = 0x7Fu >> (factor - 1);
  try {
    for (int c = 255; c >= 0; --c) {
      if (!in.has(6)) throw MemberError{0};
      const int n = int(in.get(6));
      s->count[c] = std::uint8_t(n);
      for (int i = 0; i < n; ++i) {
        if (!in.has(8)) throw MemberError{0};
        s->followers[c][i] = std::uint8_t(in.get(8));
      }
    }
    std::uint8_t last = 0;
    int state = 0;
    unsigned v = 0, len = 0;
    while (produced < limit) {
      if ((produced & 0x7FFF) == 0 && in.cancelled()) throw MemberError{0};
      // One byte of the follower-coded stream.
      std::uint8_t ch;
      const int n = s->count[last];
      if (n == 0) {
        if (!in.has(8)) break;
        ch = std::uint8_t(in.get(8));
      } else {
        if (!in.has(1)) break;
        if (in.get(1)) {
          if (!in.has(8)) break;
          ch = std::uint8_t(in.get(8));
        } else {
          const int bits = followerBits(n);
          if (!in.has(bits)) break;
          const unsigned idx = in.get(bits);
          // An index past the set is damage; the set's bytes beyond its count are not data.
          if (idx >= unsigned(n)) throw MemberError{0};
          ch = s->followers[last][idx];
        }
      }
      last = ch;
      // The expander.
      switch (state) {
      case 0:
        if (ch == 144)
          state = 1;
        else
          emit(ch);
        break;
      case 1:
        if (ch == 0) {
          emit(144);
          state = 0;
        } else {
          v = ch;
          len = v & lenMask;
          state = len == lenMask ? 2 : 3;
        }
        break;
      case 2:
        len += ch;
        state = 3;
        break;
      case 3: {
        const unsigned dist = ((v >> (8 - factor)) << 8) + ch + 1;
        unsigned src = (wpos - dist) & 4095;
        for (unsigned k = len + 3; k > 0 && produced < limit; --k) {
          emit(s->window[src]);
          src = (src + 1) & 4095;
        }
        state = 0;
        break;
      }
      }
    }
  } catch (const MemberError&) {
    out.flush();
    throw;
  }
  out.flush();
}

} // namespace quintex::archive
