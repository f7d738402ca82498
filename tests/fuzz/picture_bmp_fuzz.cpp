// The BMP reader, then what the viewer does with its result: show, turn, mirror, write back.
#include "picture/bmp.h"
#include "picture/transforms.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintex::picture;
  try {
    const Dib dib = ReadBmp(std::span(data, size));
    // Turning a large picture adds nothing the small ones do not cover.
    if (static_cast<std::uint64_t>(dib.width) * dib.height > (1u << 20)) return 0;
    std::vector<std::uint8_t> screen;
    toBgrx32(dib, screen);
    const Dib turned = TransformByCopy(dib, Operation::TurnClockwise);
    const Dib mirrored = TransformByCopy(turned, Operation::MirrorLeftRight);
    const std::string file = EncodeBmp(mirrored);
    const Dib back =
        ReadBmp(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    if (back.width != dib.height || back.height != dib.width) __builtin_trap();
    RotateByScanLines(dib, 24, Direction::Anticlockwise);
  } catch (const PictureError&) {}
  return 0;
}
