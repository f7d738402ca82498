#pragma once
// Composes the frames of a GIF onto its logical screen, in RGBA, as GIF89a's disposal methods
// say. Pixels nothing has painted are 00 00 00 00.
#include "picture/gif/gif_image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quintex::picture::gif {

class GifComposer {
public:
  explicit GifComposer(const TGifGraphic& gif);

  int width() const { return width_; }
  int height() const { return height_; }
  // width × height × 4 bytes, R G B A, rows top first; empty when the graphic has no frames.
  const std::vector<std::uint8_t>& rgba() const { return canvas_; }

  // Clears the screen; the next frame is drawn as if it were the first.
  void reset();
  // Undoes the previous frame as its disposal method says, then draws `frame` over the screen.
  // Disposal 2 clears the frame's area to transparent (as browsers do, not to the background
  // colour); 3 puts back what was there before the frame was drawn; 0, 1 and the undefined
  // 4-7 keep it.
  void compose(std::size_t frame);
  std::optional<std::size_t> current() const { return previous_; }

private:
  struct Area {
    int left = 0, top = 0, right = 0, bottom = 0; // clipped to the screen, right/bottom past
    bool empty() const { return left >= right || top >= bottom; }
  };
  Area areaOf(const TGIFSubImage& frame) const;
  void dispose(const TGIFSubImage& frame);
  void draw(const TGIFSubImage& frame);

  const TGifGraphic& gif_;
  int width_;
  int height_;
  std::vector<std::uint8_t> canvas_;
  std::vector<std::uint8_t> saved_; // the area under a frame with disposal 3
  std::optional<std::size_t> previous_;
};

} // namespace quintex::picture::gif
