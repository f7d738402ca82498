// WMF and EMF files to their SVG text.
#include "picture/dib.h"
#include "picture/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintex::picture;
  try {
    MetafileToSvg(std::span(data, size));
  } catch (const PictureError&) {}
  return 0;
}
