#pragma once
// LoadPngAsDib: a PNG file through libpng into one bottom-up device-independent bitmap block
// (40-byte header, colour table, rows padded to 4 bytes). Grey pictures get a grey table, palette
// pictures keep their palette and its count, colour pictures become 24-bit blue-green-red; alpha
// and 16-bit samples are stripped, interlaced files are read whole.
#include "picture/dib.h"

#include <cstdint>
#include <string>

namespace quintex::picture {

struct PngDibRequest {
  std::uint32_t size = sizeof(PngDibRequest);
  std::string fileName;        // the whole path
  std::uint8_t* dib = nullptr; // out: one zero-filled block; FreePngDib releases it
  std::uint64_t dibSize = 0;   // out
  std::uint32_t colorTableOffset = 0;
  std::uint32_t pixelOffset = 0;
  std::uint8_t* colorTable = nullptr;
  std::uint32_t colorEntries = 0;
  std::uint8_t* pixels = nullptr;
  // Set when the result is kPngTooLarge: the picture's size.
  std::uint32_t width = 0, height = 0;
};

enum PngResult : std::int32_t {
  kPngOk = 0,
  kPngBadRequest = 2,
  kPngNoMemory = 3,
  kPngReadError = 5,
  kPngBadColorType = 7,
  kPngNotOpened = 8,
  // The rows would pass the picture memory limit; nothing was allocated.
  kPngTooLarge = 9
};

std::int32_t LoadPngAsDib(PngDibRequest& request);
void FreePngDib(PngDibRequest& request);

// The block of a successful request as a held picture (rows top-down); the block stays the
// request's.
Dib DibFromPngBlock(const PngDibRequest& request);

} // namespace quintex::picture
