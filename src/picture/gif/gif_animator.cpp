#include "picture/gif/gif_animator.h"

#include <algorithm>

namespace quintex::picture::gif {

std::int64_t frameDelayMs(const TGIFSubImage& frame, int speed) {
  const auto* gce = frame.graphicControl();
  std::int64_t units = gce ? gce->delay : 0;
  if (units == 0) units = 10;
  if (units < 3) units = 3;
  if (speed <= 0) speed = 100;
  return units * kDelayUnitMs * 100 / speed;
}

GifAnimator::GifAnimator(const TGifGraphic& gif) : gif_(gif), screen_(gif) {
  std::size_t carrier = 0;
  if (const auto* loop = gif.LoopExtension(&carrier)) {
    passes_ = *loop->loops;
    loopStart_ = carrier;
  }
}

bool GifAnimator::run(GifClock& clock, const Show& show) {
  const std::size_t count = gif_.Images.size();
  if (count == 0) return true;
  screen_.reset();
  screen_.compose(0);
  show(screen_, 0);
  const bool animate = (gif_.DrawOptions & goAnimate) && count > 1;
  if (!animate) return true;
  const bool loop = gif_.DrawOptions & goLoop;
  // Endless looping needs the asynchronous painter.
  const int passes = (passes_ == 0 && !(gif_.DrawOptions & goAsync)) ? 1 : passes_;
  const int speed = gif_.AnimationSpeed > 0 ? gif_.AnimationSpeed : 100;

  std::size_t frame = 0;
  int pass = 1;
  std::int64_t overrun = 0;
  std::int64_t stepStart = clock.nowMs();
  for (;;) {
    std::size_t next = frame + 1;
    if (next >= count) {
      if (!loop || (passes != 0 && pass >= passes)) return true; // stays on the last frame
      ++pass;
      next = loopStart_;
    }
    // Half of the last step's overrun comes off this wait, so slow composing does not let the
    // animation drift without limit.
    const std::int64_t units = frameDelayMs(gif_.Images[frame], 100);
    const std::int64_t wait = std::max<std::int64_t>(0, units - overrun / 2) * 100 / speed;
    if (!clock.wait(wait)) return false;
    screen_.compose(next);
    show(screen_, next);
    const std::int64_t now = clock.nowMs();
    overrun = std::max<std::int64_t>(0, now - stepStart - wait);
    stepStart = now;
    frame = next;
  }
}

} // namespace quintex::picture::gif
