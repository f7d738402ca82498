// Implode (ZIP method 6, PKWARE APPNOTE 5.3): a sliding dictionary of 4 KiB (flag bit 1 clear,
// 6 raw distance bits) or 8 KiB (set, 7 raw bits) with Shannon-Fano trees for lengths and
// distance high bits (64 codes each) and, with flag bit 2, for literals (256 codes; minimum
// copy length 3 instead of 2). The Shannon-Fano codes of a complete tree are the canonical
// prefix codes with every bit inverted, so they share the Deflate decoder.
#include <cstring>
#include <memory>

#include "archive/engine/decoders/huffman.h"

namespace quintex::archive {

namespace {

// Reads a tree description: a byte of (entries - 1), then per entry a repeat count (high
// nibble + 1) and a code length (low nibble + 1). False when the counts do not add up.
bool readTree(BitInput& in, std::uint8_t* lengths, int size) {
  if (!in.has(8)) return false;
  const int entries = int(in.get(8)) + 1;
  int n = 0;
  for (int i = 0; i < entries; ++i) {
    if (!in.has(8)) return false;
    const unsigned b = in.get(8);
    const int rep = int(b >> 4) + 1, len = int(b & 15) + 1;
    if (n + rep > size) return false;
    for (int k = 0; k < rep; ++k) lengths[n++] = std::uint8_t(len);
  }
  return n == size;
}

template <typename Code>
bool loadTree(BitInput& in, Code& code, int size) {
  std::uint8_t lengths[256];
  return readTree(in, lengths, size) && code.build(lengths, size, true);
}

} // namespace

void Explode(Source& source, Sink& out, const DecodeParams& params) {
  const bool literalTree = params.flags & 4;
  const bool bigDict = params.flags & 2;
  const int rawBits = bigDict ? 7 : 6;
  const unsigned minLen = literalTree ? 3 : 2;
  const bool wideDist = params.packedSize > 200000;

  auto lit = std::make_unique<HuffmanCode<256, 9>>();
  auto len = std::make_unique<HuffmanCode<64, 7>>();
  auto dist7 = std::make_unique<HuffmanCode<64, 7>>();
  auto dist8 = std::make_unique<HuffmanCode<64, 8>>();
  std::unique_ptr<std::uint8_t[]> window(new std::uint8_t[8192]);
  std::memset(window.get(), 0, 8192);
  unsigned wpos = 0;

  BitInput in(source);
  const std::uint64_t limit = params.unpackedSize;
  std::uint64_t produced = 0;
  auto emit = [&](std::uint8_t b) {
    window[wpos] = b;
    wpos = (wpos + 1) & 8191;
    out.putByte(b);
    ++produced;
  };
  try {
    // A tree that does not add up or is not a complete code ends the member without a message.
    if (literalTree && !loadTree(in, *lit, 256)) throw MemberError{0};
    if (!loadTree(in, *len, 64)) throw MemberError{0};
    if (!(wideDist ? loadTree(in, *dist8, 64) : loadTree(in, *dist7, 64))) throw MemberError{0};
    while (produced < limit) {
      if ((produced & 0x7FFF) == 0 && in.cancelled()) throw MemberError{0};
      if (!in.has(1)) break;
      if (in.get(1)) {
        emit(literalTree ? std::uint8_t(lit->decode<true>(in)) : std::uint8_t(in.get(8)));
        continue;
      }
      const unsigned low = in.get(rawBits);
      const unsigned high = unsigned(wideDist ? dist8->decode<true>(in) : dist7->decode<true>(in));
      const unsigned distance = ((high << rawBits) | low) + 1;
      unsigned n = unsigned(len->decode<true>(in));
      if (n == 63) n += in.get(8);
      n += minLen;
      unsigned src = (wpos - distance) & 8191;
      while (n-- > 0 && produced < limit) {
        emit(window[src]);
        src = (src + 1) & 8191;
      }
    }
  } catch (const MemberError&) {
    out.flush();
    throw;
  }
  out.flush();
}

} // namespace quintex::archive
