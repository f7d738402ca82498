#pragma once
// JPEG through libjpeg-turbo: decoding at full scale with the accurate DCT straight into the
// 32-bit screen layout, and encoding at quality 90 (baseline, colour).
#include "picture/dib.h"

#include <cstdint>
#include <span>
#include <string>

namespace quintex::picture {

// A 32-bit picture; throws PictureError "JPEG error #N" with libjpeg's message number N (or
// "Picture too large: WxH"). A truncated file gives what decoded. The EXIF orientation is
// applied; CMYK and YCCK pictures are converted to colour.
Dib DecodeJpeg(std::span<const std::uint8_t> file);
// The EXIF orientation (1 to 8) of a JPEG file, 1 when it has none.
int JpegExifOrientation(std::span<const std::uint8_t> file);
// A JPEG file of the picture at quality 90, baseline, colour.
std::string EncodeJpeg(const Dib& dib);

} // namespace quintex::picture
