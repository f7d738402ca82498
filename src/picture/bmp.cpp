/*
 * Converts between BMP file bytes and a Dib. ReadBmp checks the header, has the Dib made, then
 * fills masks, palette and pixels in file order, either through the run-length decoder or by
 * copying rows; structural faults end in a PictureError. EncodeBmp writes the reverse, always
 * uncompressed and bottom-up with a 40-byte header. File rows run from the bottom unless the
 * height is negative, while row 0 of a Dib is the top one, so both directions flip the rows.
 */
#include "picture/bmp.h"

#include <algorithm>
#include <cstring>

namespace quintex::picture {
namespace {

constexpr const char* kInvalid = "Bitmap image is not valid";

[[noreturn]] void invalid() { throw PictureError(kInvalid); }

// Reads little-endian byte by byte, so neither host byte order nor alignment matters. Reading past
// the end raises the error, which lets header code call it without a check of its own.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  if (at + 2 > b.size()) invalid();
  return b[at] | static_cast<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  if (at + 4 > b.size()) invalid();
  return b[at] | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void setIndex(Dib& d, std::int32_t x, std::int32_t y, unsigned index) {
  std::uint8_t* r = d.row(y);
  if (d.bitsPerPixel == 8) {
    r[x] = static_cast<std::uint8_t>(index);
  } else {
    // Two pixels share a byte, the even x in the high half: x = 5 goes to the low half of byte 2.
    // The other half is preserved.
    const unsigned shift = (x & 1) ? 0 : 4;
    r[x / 2] = static_cast<std::uint8_t>((r[x / 2] & ~(0xF << shift)) | (index & 0xF) << shift);
  }
}

// RLE8 and RLE4: runs and escapes; bottom-up rows. A run or delta that leaves the picture is
// cut off at its edge: what decoded stays, as Windows shows such files.
void decodeRle(std::span<const std::uint8_t> data, Dib& d, bool rle4) {
  std::int32_t x = 0, line = 0; // line counts from the bottom
  std::size_t i = 0;
  // x advances even when the pixel falls outside, so an overlong run is clipped rather than
  // wrapped onto the next row.
  auto put = [&](unsigned index) {
    if (x < d.width && line < d.height) setIndex(d, x, d.height - 1 - line, index);
    ++x;
  };
  while (i + 1 < data.size() && line < d.height) {
    const unsigned count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // An RLE4 run alternates the two halves of its value: count 5 with 0x12 gives 1 2 1 2 1.
      for (unsigned k = 0; k < count; ++k) put(rle4 ? ((k & 1) ? value & 0xF : value >> 4) : value);
      continue;
    }
    // After a zero count the second byte is an escape: 0 ends the row, 1 ends the picture, 2 moves
    // right and up by the next two bytes, and 3 or more copies that many literal pixels.
    if (value == 0) {
      x = 0;
      ++line;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (i + 2 > data.size()) return;
      x += data[i];
      line += data[i + 1];
      i += 2;
    } else {
      const unsigned n = value;
      const std::size_t bytes = rle4 ? (n + 1) / 2 : n;
      // Unlike a cut-off delta, which keeps what has been decoded, a literal run with missing
      // bytes rejects the file.
      if (i + bytes > data.size()) invalid();
      for (unsigned k = 0; k < n; ++k)
        put(rle4 ? ((k & 1) ? data[i + k / 2] & 0xF : data[i + k / 2] >> 4) : data[i + k]);
      // Five RLE4 pixels take 3 bytes and advance by 4; an even byte count is left unchanged.
      i += (bytes + 1) & ~std::size_t{1}; // absolute runs are padded to a word
    }
  }
}

} // namespace

Dib ReadBmp(std::span<const std::uint8_t> file) {
  // 18 bytes cover the 14-byte file header and the size field that selects the header variant.
  if (file.size() < 18 || file[0] != 'B' || file[1] != 'M') invalid();
  const std::uint32_t offBits = u32(file, 10);
  const std::uint32_t headerSize = u32(file, 14);
  const std::size_t h0 = 14;
  std::int64_t width, height;
  unsigned planes, bits, compression = 0, clrUsed = 0;
  std::int32_t xppm = 0, yppm = 0;
  std::size_t entrySize = 4;
  // The 12-byte header has 16-bit dimensions and palette entries of 3 bytes instead of 4.
  if (headerSize == 12) {
    width = static_cast<std::int16_t>(u16(file, h0 + 4));
    height = static_cast<std::int16_t>(u16(file, h0 + 6));
    planes = u16(file, h0 + 8);
    bits = u16(file, h0 + 10);
    entrySize = 3;
  } else if (headerSize >= 16 && headerSize <= 124) {
    if (h0 + headerSize > file.size()) invalid();
    width = static_cast<std::int32_t>(u32(file, h0 + 4));
    height = static_cast<std::int32_t>(u32(file, h0 + 8));
    planes = u16(file, h0 + 12);
    bits = u16(file, h0 + 14);
    // Shorter headers are legal, so each later field is read only if the header reaches it;
    // otherwise it stays 0, its default meaning.
    if (headerSize >= 20) compression = u32(file, h0 + 16);
    if (headerSize >= 32) {
      xppm = static_cast<std::int32_t>(u32(file, h0 + 24));
      yppm = static_cast<std::int32_t>(u32(file, h0 + 28));
    }
    if (headerSize >= 36) clrUsed = u32(file, h0 + 32);
  } else {
    invalid();
  }
  const bool topDown = height < 0;
  // The 64-bit height lets even the smallest 32-bit value be negated without overflow.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || planes != 1) invalid();
  const bool rle = compression == 1 || compression == 2;
  const bool fields = compression == 3 || compression == 6;
  if (compression > 3 && compression != 6) invalid();
  // Each run-length form fits one depth only, masks need 16 or 32 bits, and a compressed picture
  // cannot be stored top-down.
  if ((compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
      (fields && bits != 16 && bits != 32) || (rle && topDown))
    invalid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) invalid();

  // The dimensions come straight from the file, so they are checked before makeDib is given them.
  checkPictureSize(width, height, static_cast<int>(bits));
  Dib d = makeDib(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                  static_cast<int>(bits));
  d.xPelsPerMeter = xppm;
  d.yPelsPerMeter = yppm;

  std::size_t pos = h0 + headerSize;
  if (fields) {
    // The 40-byte header keeps its masks after it; the longer ones inside.
    const std::size_t at = headerSize >= 52 ? h0 + 40 : pos;
    for (int c = 0; c < 3; ++c) d.masks[c] = u32(file, at + 4 * c);
    // Compression 6 stores a fourth mask, which is skipped but still has to be stepped over to
    // find what follows.
    if (headerSize < 52) pos += compression == 6 ? 16 : 12;
    const std::uint32_t limit = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (std::uint32_t m : d.masks)
      if ((m & ~limit) != 0) invalid();
  }
  if (bits <= 8) {
    // A count of 0 means the full table. Larger counts are capped, so at 4 bits both 0 and 300
    // give 16 entries.
    std::size_t entries = clrUsed == 0 ? std::size_t{1} << bits : clrUsed;
    entries = std::min<std::size_t>(entries, std::size_t{1} << bits);
    if (pos + entries * entrySize > file.size()) invalid();
    d.palette.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::uint8_t* e = file.data() + pos + i * entrySize;
      // Entries are stored blue, green, red: bytes 10 20 30 (hex) become 0x302010. A fourth byte
      // is ignored.
      d.palette[i] =
          static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0];
    }
    pos += entries * entrySize;
  }
  // The pixel offset wins when it points inside the file; writers that leave it zero are common.
  if (offBits >= 14 && offBits < file.size()) pos = offBits;
  if (pos >= file.size()) invalid();
  const std::span<const std::uint8_t> data = file.subspan(pos);

  if (rle) {
    decodeRle(data, d, compression == 2);
    return d;
  }
  // A last row without its padding is accepted: several writers drop it.
  const std::uint64_t stride = d.stride;
  const std::uint64_t need = stride * static_cast<std::uint64_t>(height);
  const std::uint64_t lastRow = (static_cast<std::uint64_t>(width) * bits + 7) / 8;
  // For 3 x 2 pixels at 24 bits with a stride of 12, the full size is 24 bytes, but 12 + 9 = 21
  // suffice.
  if (data.size() < need - stride + lastRow) invalid();
  for (std::int64_t y = 0; y < height; ++y) {
    const std::int64_t target = topDown ? y : height - 1 - y;
    const std::uint64_t from = static_cast<std::uint64_t>(y) * stride;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(stride, data.size() - from));
    std::memcpy(d.row(static_cast<std::int32_t>(target)), data.data() + from, n);
  }
  return d;
}

namespace {
void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
} // namespace

std::string EncodeBmp(const Dib& d) {
  std::uint32_t m[3] = {0, 0, 0};
  bool fields = false;
  if (d.bitsPerPixel == 16 || d.bitsPerPixel == 32) {
    const PixelFormat f = pixelFormatOf(d);
    // Without masks, 16 bits mean 5-5-5 and 32 bits mean 8-8-8, so any other layout has to write
    // its masks out.
    fields = !(f == PixelFormat::Bits15 || f == PixelFormat::Bits32);
    effectiveMasks(d, m);
  }
  const std::size_t entries = d.bitsPerPixel <= 8 ? d.palette.size() : 0;
  const std::uint64_t image =
      static_cast<std::uint64_t>(d.stride) * static_cast<std::uint64_t>(d.height);
  // With 256 palette entries the pixels start at 14 + 40 + 1024 = 1078; with masks and no palette,
  // at 66.
  const std::uint64_t offBits = 14 + 40 + (fields ? 12 : 0) + entries * 4;
  const std::uint64_t total = offBits + image;
  std::string s;
  s.reserve(static_cast<std::size_t>(total));
  s += "BM";
  // The field has 32 bits; a larger total is written as 0 instead of a truncated number.
  put32(s, total > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(total));
  put32(s, 0);
  put32(s, static_cast<std::uint32_t>(offBits));
  put32(s, 40);
  put32(s, static_cast<std::uint32_t>(d.width));
  put32(s, static_cast<std::uint32_t>(d.height));
  put16(s, 1);
  put16(s, static_cast<std::uint32_t>(d.bitsPerPixel));
  put32(s, fields ? 3 : 0);
  put32(s, image > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(image));
  put32(s, static_cast<std::uint32_t>(d.xPelsPerMeter));
  put32(s, static_cast<std::uint32_t>(d.yPelsPerMeter));
  put32(s, static_cast<std::uint32_t>(entries));
  put32(s, 0);
  if (fields)
    for (std::uint32_t v : m) put32(s, v);
  // Clears the top byte, which is reserved in the file; the little-endian write yields the blue,
  // green, red order that ReadBmp expects.
  for (std::size_t i = 0; i < entries; ++i) put32(s, d.palette[i] & 0xFFFFFF);
  // The positive height written above declares bottom-up rows, so the last row goes first, each
  // with its padding.
  for (std::int32_t y = d.height - 1; y >= 0; --y)
    s.append(reinterpret_cast<const char*>(d.row(y)), d.stride);
  return s;
}

} // namespace quintex::picture
