#include "picture/png_dib.h"

#include "picture/picture_limits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>

namespace quintex::picture {
namespace {

void errorJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
std::uint32_t get32(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

// No C++ object with a destructor lives between setjmp and a libpng error: the jump skips
// destructors.
std::int32_t LoadPngAsDib(PngDibRequest& r) {
  if (r.size != sizeof(PngDibRequest)) return kPngBadRequest;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, errorJump, ignoreWarning);
  if (!png) return kPngNoMemory;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return kPngNoMemory;
  }
  std::FILE* volatile file = nullptr;
  png_bytepp volatile rows = nullptr;
  std::uint8_t* volatile block = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    std::free(block);
    r.dib = nullptr;
    r.colorTable = nullptr;
    r.pixels = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    if (file) std::fclose(file);
    return kPngReadError;
  }
  file = std::fopen(r.fileName.c_str(), "rb");
  if (!file) {
    png_destroy_read_struct(&png, &info, nullptr);
    return kPngNotOpened;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  int bits = 0;
  std::uint32_t entries = 0;
  png_colorp palette = nullptr;
  int paletteCount = 0;
  switch (colorType) {
  case PNG_COLOR_TYPE_GRAY:
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    bits = depth > 8 ? 8 : depth;
    entries = 1u << bits;
    break;
  case PNG_COLOR_TYPE_PALETTE:
    bits = depth;
    png_get_PLTE(png, info, &palette, &paletteCount);
    entries = static_cast<std::uint32_t>(paletteCount);
    break;
  case PNG_COLOR_TYPE_RGB:
  case PNG_COLOR_TYPE_RGB_ALPHA:
    bits = 24;
    png_set_bgr(png);
    break;
  default:
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return kPngBadColorType;
  }
  png_uint_32 xRes = 0, yRes = 0;
  int unit = 0;
  if (png_get_valid(png, info, PNG_INFO_pHYs)) png_get_pHYs(png, info, &xRes, &yRes, &unit);
  png_set_strip_alpha(png);
  png_set_strip_16(png);

  const std::uint64_t rowSize = rowBytes(width, bits);
  const std::uint64_t pixelBytes = rowSize * height; // both below 2^32: no wrap in 64 bits
  if (rowSize > kMaxPictureBytes || pixelBytes > kMaxPictureBytes) {
    r.width = width;
    r.height = height;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return kPngTooLarge;
  }
  const std::uint64_t blockSize = entries * 4ull + pixelBytes + 40;
  block = static_cast<std::uint8_t*>(std::calloc(1, static_cast<std::size_t>(blockSize)));
  if (!block) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return kPngNoMemory;
  }
  rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * (height ? height : 1)));
  if (!rows) {
    std::free(block);
    block = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return kPngNoMemory;
  }
  r.dib = block;
  r.dibSize = blockSize;
  r.colorTableOffset = 40;
  r.pixelOffset = 40 + entries * 4;
  r.colorTable = block + 40;
  r.colorEntries = entries;
  r.pixels = block + r.pixelOffset;
  std::uint8_t* table = block + 40;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    for (std::uint32_t i = 0; i < entries; ++i) {
      table[4 * i] = palette[i].blue;
      table[4 * i + 1] = palette[i].green;
      table[4 * i + 2] = palette[i].red;
    }
  } else if (entries > 1) {
    for (std::uint32_t i = 0; i < entries; ++i) {
      const auto level = static_cast<std::uint8_t>(i * 255 / (entries - 1));
      table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = level;
    }
  }
  for (png_uint_32 j = 0; j < height; ++j)
    rows[j] = r.pixels + static_cast<std::uint64_t>(height - 1 - j) * rowSize;
  png_read_image(png, rows);
  std::free(rows);
  rows = nullptr;
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  file = nullptr;

  std::uint8_t* h = block;
  put32(h, 40);
  put32(h + 4, width);
  put32(h + 8, height);
  h[12] = 1;
  h[14] = static_cast<std::uint8_t>(bits);
  put32(h + 16, 0);
  put32(h + 20, static_cast<std::uint32_t>(pixelBytes));
  const bool metres = unit == PNG_RESOLUTION_METER;
  put32(h + 24, metres ? xRes : 0);
  put32(h + 28, metres ? yRes : 0);
  put32(h + 32, entries);
  put32(h + 36, 0);
  block = nullptr;
  return kPngOk;
}

void FreePngDib(PngDibRequest& r) {
  std::free(r.dib);
  r.dib = nullptr;
  r.colorTable = nullptr;
  r.pixels = nullptr;
}

Dib DibFromPngBlock(const PngDibRequest& r) {
  const std::uint8_t* h = r.dib;
  const auto width = static_cast<std::int32_t>(get32(h + 4));
  const auto height = static_cast<std::int32_t>(get32(h + 8));
  const int bits = h[14];
  Dib d = makeDib(width, height, bits);
  d.xPelsPerMeter = static_cast<std::int32_t>(get32(h + 24));
  d.yPelsPerMeter = static_cast<std::int32_t>(get32(h + 28));
  d.palette.resize(r.colorEntries);
  for (std::uint32_t i = 0; i < r.colorEntries; ++i) {
    const std::uint8_t* e = r.colorTable + 4 * i;
    d.palette[i] =
        static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0];
  }
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(d.row(y), r.pixels + static_cast<std::size_t>(height - 1 - y) * d.stride, d.stride);
  return d;
}

} // namespace quintex::picture
