#pragma once
// The painter's animation loop without its thread: which frame comes next, how long to wait
// before it, how many passes. The clock and the wait are the caller's, so a thread can run it
// with a real clock and a stop event, and tests with a fake one.
#include "picture/gif/gif_composer.h"
#include "picture/gif/gif_image.h"

#include <cstdint>
#include <functional>

namespace quintex::picture::gif {

class GifClock {
public:
  virtual ~GifClock() = default;
  // Milliseconds on a steady clock.
  virtual std::int64_t nowMs() = 0;
  // Waits `ms` milliseconds; false when a stop cut the wait short.
  virtual bool wait(std::int64_t ms) = 0;
};

inline constexpr int kDelayUnitMs = 12;

// The delay after `frame` in milliseconds, before any overrun correction: its delay in units of
// 12 ms (none or 0: 10 units; under 3: 3), × 100 / speed.
std::int64_t frameDelayMs(const TGIFSubImage& frame, int speed = 100);

class GifAnimator {
public:
  // `show` receives the composed screen after each frame; the painter hands it over there.
  using Show = std::function<void(const GifComposer& screen, std::size_t frame)>;

  explicit GifAnimator(const TGifGraphic& gif);

  // Plays from the first frame until the passes are done (or, when the graphic does not
  // animate, after the first frame) or the clock reports a stop. Returns true when it ended by
  // itself, false when stopped.
  bool run(GifClock& clock, const Show& show);

  // Passes in all: 0 endless; without a loop extension 1.
  int passes() const { return passes_; }
  std::size_t loopStart() const { return loopStart_; }

private:
  const TGifGraphic& gif_;
  GifComposer screen_;
  int passes_ = 1;
  std::size_t loopStart_ = 0;
};

} // namespace quintex::picture::gif
