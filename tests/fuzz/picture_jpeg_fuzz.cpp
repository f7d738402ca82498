// JPEG decoding with the EXIF orientation applied.
#include "picture/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintex::picture;
  JpegExifOrientation(std::span(data, size));
  try {
    DecodeJpeg(std::span(data, size));
  } catch (const PictureError&) {}
  return 0;
}
