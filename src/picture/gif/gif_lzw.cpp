#include "picture/gif/gif_lzw.h"

#include "picture/gif/gif_image.h"

#include <algorithm>

namespace quintex::picture::gif {

namespace {

constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;

struct Table {
  std::uint16_t prefix[kTableSize];
  std::uint16_t length[kTableSize];
  std::uint8_t suffix[kTableSize];
  std::uint8_t first[kTableSize];
};

int startWidth(int minCodeSize, int nextFree) {
  int width = minCodeSize + 1;
  // Code sizes 0 and 1 leave the first free entry beyond the first width's reach.
  while ((1 << width) < nextFree) ++width;
  return width;
}

} // namespace

LzwEnd decodeLzw(int minCodeSize, std::span<const std::uint8_t> data, std::uint8_t* out,
                 std::size_t outSize, std::size_t* written) {
  Table t;
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  for (int i = 0; i < clear; ++i) {
    t.prefix[i] = 0;
    t.length[i] = 1;
    t.suffix[i] = static_cast<std::uint8_t>(i);
    t.first[i] = static_cast<std::uint8_t>(i);
  }
  int nextFree = clear + 2;
  int width = startWidth(minCodeSize, nextFree);
  int prev = -1;

  const std::uint8_t* in = data.data();
  const std::size_t inSize = data.size();
  std::size_t inPos = 0;
  std::uint64_t bits = 0;
  int bitCount = 0;
  std::size_t pos = 0;
  LzwEnd result = LzwEnd::OutOfData;

  for (;;) {
    if (bitCount < width) {
      while (bitCount <= 56 && inPos < inSize) {
        bits |= std::uint64_t{in[inPos++]} << bitCount;
        bitCount += 8;
      }
      if (bitCount < width) break;
    }
    const int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    bitCount -= width;

    if (code == clear) {
      nextFree = clear + 2;
      width = startWidth(minCodeSize, nextFree);
      prev = -1;
      continue;
    }
    if (code == end) {
      result = LzwEnd::EndCode;
      break;
    }
    if (prev < 0) {
      // After a clear only a literal can follow.
      if (code >= clear) throw GifError(kCircularTable);
    } else {
      if (code > nextFree) throw GifError(kCircularTable);
      if (nextFree < kTableSize) {
        // A full table adds nothing until the next clear code (the deferred clear).
        t.prefix[nextFree] = static_cast<std::uint16_t>(prev);
        t.suffix[nextFree] = code < nextFree ? t.first[code] : t.first[prev];
        t.first[nextFree] = t.first[prev];
        t.length[nextFree] = static_cast<std::uint16_t>(t.length[prev] + 1);
        ++nextFree;
        if (nextFree == (1 << width) && width < kMaxBits) ++width;
      } else if (code == nextFree) {
        throw GifError(kCircularTable);
      }
    }
    prev = code;

    // Each entry's prefix is an older entry, so a chain is at most `length` long and ends.
    if (pos < outSize) {
      const std::size_t len = t.length[code];
      int c = code;
      if (len <= outSize - pos) {
        std::uint8_t* p = out + pos + len;
        for (std::size_t k = 0; k < len; ++k) {
          *--p = t.suffix[c];
          c = t.prefix[c];
        }
        pos += len;
      } else {
        for (std::size_t k = len; k-- > 0;) {
          if (pos + k < outSize) out[pos + k] = t.suffix[c];
          c = t.prefix[c];
        }
        pos = outSize;
      }
    }
  }
  if (written) *written = pos;
  return result;
}

} // namespace quintex::picture::gif
