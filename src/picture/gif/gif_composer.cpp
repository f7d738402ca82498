#include "picture/gif/gif_composer.h"

#include <algorithm>
#include <cstring>

namespace quintex::picture::gif {

GifComposer::GifComposer(const TGifGraphic& gif)
    : gif_(gif),
      width_(gif.Header.width),
      height_(gif.Header.height),
      // A file without frames draws nothing: its screen, however large, is not allocated.
      canvas_(gif.Images.empty() ? 0 : std::size_t{gif.Header.width} * gif.Header.height * 4, 0) {}

void GifComposer::reset() {
  std::fill(canvas_.begin(), canvas_.end(), 0);
  previous_.reset();
}

GifComposer::Area GifComposer::areaOf(const TGIFSubImage& frame) const {
  // Frames reaching past the screen are clipped to it.
  Area a;
  a.left = std::min<int>(frame.left, width_);
  a.top = std::min<int>(frame.top, height_);
  a.right = std::min<int>(frame.left + frame.width, width_);
  a.bottom = std::min<int>(frame.top + frame.height, height_);
  return a;
}

void GifComposer::compose(std::size_t frame) {
  if (previous_ && *previous_ < gif_.Images.size()) dispose(gif_.Images[*previous_]);
  previous_ = frame;
  if (frame >= gif_.Images.size()) return;
  const auto& f = gif_.Images[frame];
  if (f.disposal() == 3) {
    const Area a = areaOf(f);
    saved_.clear();
    if (!a.empty()) {
      const std::size_t rowBytes = std::size_t(a.right - a.left) * 4;
      saved_.resize(rowBytes * std::size_t(a.bottom - a.top));
      for (int y = a.top; y < a.bottom; ++y)
        std::memcpy(saved_.data() + std::size_t(y - a.top) * rowBytes,
                    canvas_.data() + (std::size_t(y) * width_ + a.left) * 4, rowBytes);
    }
  }
  draw(f);
}

void GifComposer::dispose(const TGIFSubImage& frame) {
  const int disposal = frame.disposal();
  if (disposal != 2 && disposal != 3) return;
  const Area a = areaOf(frame);
  if (a.empty()) return;
  const std::size_t rowBytes = std::size_t(a.right - a.left) * 4;
  for (int y = a.top; y < a.bottom; ++y) {
    std::uint8_t* row = canvas_.data() + (std::size_t(y) * width_ + a.left) * 4;
    if (disposal == 2)
      std::memset(row, 0, rowBytes);
    else if (saved_.size() >= rowBytes * std::size_t(a.bottom - a.top))
      std::memcpy(row, saved_.data() + std::size_t(y - a.top) * rowBytes, rowBytes);
  }
}

void GifComposer::draw(const TGIFSubImage& frame) {
  const Area a = areaOf(frame);
  if (a.empty()) return;
  // Indexes past the colour table, and every index of a frame without any table, draw opaque
  // black: nothing is read outside the table.
  const TGIFColorMap* map = frame.colorMap         ? &*frame.colorMap
                            : gif_.Header.colorMap ? &*gif_.Header.colorMap
                                                   : nullptr;
  std::uint8_t lut[256][4];
  for (int i = 0; i < 256; ++i) {
    lut[i][0] = lut[i][1] = lut[i][2] = 0;
    lut[i][3] = 255;
  }
  if (map) {
    const std::size_t n = std::min<std::size_t>(map->count(), 256);
    for (std::size_t i = 0; i < n; ++i) std::memcpy(lut[i], map->rgb.data() + i * 3, 3);
  }
  const bool skip = frame.transparent && (gif_.DrawOptions & goTransparent);
  const std::uint8_t clear = frame.transparentIndex();
  const int cols = a.right - a.left;
  for (int y = a.top; y < a.bottom; ++y) {
    const std::uint8_t* src =
        frame.pixels.data() + std::size_t(y - frame.top) * frame.width + (a.left - frame.left);
    std::uint8_t* dst = canvas_.data() + (std::size_t(y) * width_ + a.left) * 4;
    if (skip) {
      for (int x = 0; x < cols; ++x, dst += 4)
        if (src[x] != clear) std::memcpy(dst, lut[src[x]], 4);
    } else {
      for (int x = 0; x < cols; ++x, dst += 4) std::memcpy(dst, lut[src[x]], 4);
    }
  }
}

} // namespace quintex::picture::gif
