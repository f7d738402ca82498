// LoadPngAsDib reads a file: each input is written to a private file first.
#include "picture/png_dib.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/quintex-png-fuzz-" + std::to_string(getpid()) + ".png";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  quintex::picture::PngDibRequest request;
  request.fileName = path;
  if (quintex::picture::LoadPngAsDib(request) == quintex::picture::kPngOk) {
    try {
      const quintex::picture::Dib dib = quintex::picture::DibFromPngBlock(request);
      std::vector<std::uint8_t> screen;
      quintex::picture::toBgrx32(dib, screen);
    } catch (const quintex::picture::PictureError&) {}
    quintex::picture::FreePngDib(request);
  }
  return 0;
}
