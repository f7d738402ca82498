#include "picture/transforms.h"

#include <cstring>
#include <utility>

namespace quintex::picture {
namespace {

Dib sameFormat(const Dib& s, std::int32_t w, std::int32_t h) {
  Dib d = makeDib(w, h, s.bitsPerPixel);
  d.palette = s.palette;
  std::memcpy(d.masks, s.masks, sizeof d.masks);
  d.xPelsPerMeter = s.xPelsPerMeter;
  d.yPelsPerMeter = s.yPelsPerMeter;
  return d;
}

// Destination (row, column) for source column x of source row y; W, H the source's size.
template <int B>
void turnBytes(const Dib& s, Dib& d, Direction dir) {
  const std::int32_t W = s.width, H = s.height;
  // Blocks of source rows keep the destination writes within a few cache lines.
  constexpr std::int32_t kBlock = 32;
  for (std::int32_t y0 = 0; y0 < H; y0 += kBlock) {
    const std::int32_t y1 = std::min(H, y0 + kBlock);
    for (std::int32_t x = 0; x < W; ++x) {
      for (std::int32_t y = y0; y < y1; ++y) {
        const std::uint8_t* from = s.row(y) + static_cast<std::size_t>(x) * B;
        std::uint8_t* to;
        if (dir == Direction::Clockwise)
          to = d.row(x) + static_cast<std::size_t>(H - 1 - y) * B;
        else
          to = d.row(W - 1 - x) + static_cast<std::size_t>(y) * B;
        std::memcpy(to, from, B);
      }
    }
  }
}

unsigned getBits(const Dib& d, std::int32_t x, std::int32_t y) {
  const int bits = d.bitsPerPixel;
  const std::size_t bit = static_cast<std::size_t>(x) * bits;
  const unsigned shift = static_cast<unsigned>(8 - bits - static_cast<int>(bit % 8));
  return (d.row(y)[bit / 8] >> shift) & ((1u << bits) - 1);
}

void setBits(Dib& d, std::int32_t x, std::int32_t y, unsigned v) {
  const int bits = d.bitsPerPixel;
  const std::size_t bit = static_cast<std::size_t>(x) * bits;
  const unsigned shift = static_cast<unsigned>(8 - bits - static_cast<int>(bit % 8));
  const unsigned mask = ((1u << bits) - 1) << shift;
  std::uint8_t& b = d.row(y)[bit / 8];
  b = static_cast<std::uint8_t>((b & ~mask) | ((v << shift) & mask));
}

void turnAny(const Dib& s, Dib& d, Direction dir) {
  switch (s.bitsPerPixel) {
  case 8:
    return turnBytes<1>(s, d, dir);
  case 16:
    return turnBytes<2>(s, d, dir);
  case 24:
    return turnBytes<3>(s, d, dir);
  case 32:
    return turnBytes<4>(s, d, dir);
  default:
    break;
  }
  const std::int32_t W = s.width, H = s.height;
  for (std::int32_t y = 0; y < H; ++y)
    for (std::int32_t x = 0; x < W; ++x) {
      const unsigned v = getBits(s, x, y);
      if (dir == Direction::Clockwise)
        setBits(d, H - 1 - y, x, v);
      else
        setBits(d, y, W - 1 - x, v);
    }
}

template <int B>
void mirrorRowBytes(const std::uint8_t* s, std::uint8_t* d, std::int32_t w) {
  for (std::int32_t x = 0; x < w; ++x)
    std::memcpy(d + static_cast<std::size_t>(w - 1 - x) * B, s + static_cast<std::size_t>(x) * B,
                B);
}

} // namespace

Dib RotateByScanLines(const Dib& source, int bits, Direction direction) {
  // Already in the layout: turned straight from the source, without a converted copy.
  const bool direct = source.bitsPerPixel == bits && pixelFormatOf(source) != PixelFormat::Custom;
  Dib converted;
  if (!direct) converted = convertToBits(source, bits);
  const Dib& s = direct ? source : converted;
  Dib d = makeDib(s.height, s.width, bits);
  d.xPelsPerMeter = s.yPelsPerMeter;
  d.yPelsPerMeter = s.xPelsPerMeter;
  if (bits == 24)
    turnBytes<3>(s, d, direction);
  else
    turnBytes<4>(s, d, direction);
  return d;
}

Dib RotatePicture(const Dib& source, int kind, int pixelFormat, Direction direction) {
  if ((kind == 2 && pixelFormat == 0) || (kind == 3 && pixelFormat == 6))
    return RotateByScanLines(source, 24, direction);
  if (kind == 3 && pixelFormat == 7) return RotateByScanLines(source, 32, direction);
  return TransformByCopy(source, direction == Direction::Clockwise ? Operation::TurnClockwise
                                                                   : Operation::TurnAnticlockwise);
}

Dib TransformByCopy(const Dib& s, Operation op) {
  if (op == Operation::TurnAnticlockwise || op == Operation::TurnClockwise) {
    Dib d = sameFormat(s, s.height, s.width);
    std::swap(d.xPelsPerMeter, d.yPelsPerMeter);
    turnAny(s, d, op == Operation::TurnClockwise ? Direction::Clockwise : Direction::Anticlockwise);
    return d;
  }
  Dib d = sameFormat(s, s.width, s.height);
  const std::int32_t W = s.width, H = s.height;
  if (op == Operation::MirrorUpDown) {
    for (std::int32_t y = 0; y < H; ++y) std::memcpy(d.row(H - 1 - y), s.row(y), s.stride);
    return d;
  }
  for (std::int32_t y = 0; y < H; ++y) {
    switch (s.bitsPerPixel) {
    case 8:
      mirrorRowBytes<1>(s.row(y), d.row(y), W);
      break;
    case 16:
      mirrorRowBytes<2>(s.row(y), d.row(y), W);
      break;
    case 24:
      mirrorRowBytes<3>(s.row(y), d.row(y), W);
      break;
    case 32:
      mirrorRowBytes<4>(s.row(y), d.row(y), W);
      break;
    default:
      for (std::int32_t x = 0; x < W; ++x) setBits(d, W - 1 - x, y, getBits(s, x, y));
    }
  }
  return d;
}

} // namespace quintex::picture
