// Reads arbitrary bytes as a GIF and composes every frame as the painter would, one pass.
#include <cstdint>

#include "picture/gif/gif_composer.h"
#include "picture/gif/gif_image.h"

using namespace quintex::picture::gif;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TGifGraphic gif;
  std::size_t warnings = 0;
  gif.OnWarning = [&warnings](const std::string&) { ++warnings; };
  // A 20-byte file may ask for the whole picture limit; a smaller one keeps the runs fast and
  // still takes the refusal's path.
  gif.MemoryLimit = 4u << 20;
  try {
    gif.LoadFromBytes(data, size);
  } catch (const GifError&) {
    return 0;
  }
  GifComposer screen(gif);
  for (std::size_t i = 0; i < gif.Images.size(); ++i) screen.compose(i);
  // The loop extension is looked up the way the painter does.
  (void)gif.LoopExtension();
  return 0;
}
