#pragma once
// Windows bitmap files, read and written by our own code so that the held picture keeps the
// file's pixel layout (4-bit stays 4-bit, 16-bit keeps its masks).
//
// Layout read (Microsoft's BITMAPFILEHEADER / BITMAPINFOHEADER family): a 14-byte file header
// ("BM", file size, two reserved words, offset of the pixels), then an information header whose
// first 4 bytes give its size: 12 (OS/2 1.x core header, 16-bit width and height, 3-byte colour
// table entries), 16 to 64 (OS/2 2.x, fields as the 40-byte header as far as present), 40
// (BITMAPINFOHEADER), 52 and 56 (with colour masks), 108 (V4), 124 (V5). Compression 0 (none),
// 1 (RLE8), 2 (RLE4), 3 (bit fields, masks after a 40-byte header), 6 (bit fields with alpha).
// A negative height is a top-down picture. Rows are padded to 4 bytes.
#include "picture/dib.h"

#include <cstdint>
#include <span>
#include <string>

namespace quintex::picture {

// The picture of a BMP file's bytes, in its own layout; throws PictureError "Bitmap image is not
// valid" (or "Picture too large: WxH").
Dib ReadBmp(std::span<const std::uint8_t> file);
// The BMP file of a picture in its held layout, bottom-up, uncompressed (bit fields where the
// masks are not the default ones).
std::string EncodeBmp(const Dib& dib);

} // namespace quintex::picture
