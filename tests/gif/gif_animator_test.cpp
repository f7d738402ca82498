// The painter's timing and passes on a fake clock.
#include "gif_test_support.h"
#include "picture/gif/gif_animator.h"

#include <gtest/gtest.h>

using namespace quintex::picture::gif;
using quintex::test::LoadedGif;
using quintex::test::loadGifFixture;

namespace {

// Time moves only when the animator waits, or when a frame's composing is made to take long.
class FakeClock : public GifClock {
public:
  std::int64_t now = 1000;
  std::vector<std::int64_t> waits;
  std::size_t stopAfter = 1000; // the wait after this many waits reports a stop

  std::int64_t nowMs() override { return now; }
  bool wait(std::int64_t ms) override {
    if (waits.size() >= stopAfter) return false;
    waits.push_back(ms);
    now += ms;
    return true;
  }
};

struct Played {
  std::vector<std::size_t> frames;
  std::vector<std::int64_t> waits;
  bool ended = false;
};

Played play(const char* file, std::size_t stopAfter = 1000, std::int64_t composeMs = 0,
            int speed = 100) {
  LoadedGif g;
  loadGifFixture(g, file);
  g.gif.AnimationSpeed = speed;
  FakeClock clock;
  clock.stopAfter = stopAfter;
  Played p;
  GifAnimator animator(g.gif);
  p.ended = animator.run(clock, [&](const GifComposer&, std::size_t frame) {
    p.frames.push_back(frame);
    clock.now += composeMs;
  });
  p.waits = clock.waits;
  return p;
}

TEST(GifAnimator, DelaysInTwelveMillisecondUnitsWithTheirFloors) {
  // Delays 0, 1, 2, 50 and none: the wait before each next frame is the previous one's.
  const Played p = play("delays.gif");
  EXPECT_TRUE(p.ended);
  EXPECT_EQ(p.frames, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(p.waits, (std::vector<std::int64_t>{120, 36, 36, 600}));
  LoadedGif g;
  loadGifFixture(g, "delays.gif");
  EXPECT_EQ(frameDelayMs(g.gif.Images[4]), 120) << "no control block";
  EXPECT_EQ(frameDelayMs(g.gif.Images[3], 200), 300) << "speed 200 halves the wait";
}

TEST(GifAnimator, PassesByTheLoopExtension) {
  const Played once = play("noloop.gif");
  EXPECT_TRUE(once.ended);
  EXPECT_EQ(once.frames, (std::vector<std::size_t>{0, 1, 2})) << "plays once, stays on the last";

  const Played three = play("loop3.gif");
  EXPECT_TRUE(three.ended);
  EXPECT_EQ(three.frames.size(), 9u) << "a count of 3 is three passes in all";
  EXPECT_EQ(three.frames.back(), 2u);

  const Played endless = play("loop0.gif", 50);
  EXPECT_FALSE(endless.ended) << "only the stop ends a count of 0";
  EXPECT_EQ(endless.frames.size(), 51u);
  EXPECT_EQ(endless.frames[48], 0u);

  const Played second = play("loop_second.gif");
  EXPECT_EQ(second.frames, (std::vector<std::size_t>{0, 1, 2, 1, 2}))
      << "later passes start at the frame that carries the extension";
}

TEST(GifAnimator, HalfOfTheOverrunComesOffTheNextWait) {
  // Every frame takes 40 ms to compose and hand over: the step after a 120 ms wait lasts
  // 160 ms, an overrun of 40, so the next wait is 120 - 20.
  const Played p = play("loop3.gif", 1000, 40);
  ASSERT_GE(p.waits.size(), 3u);
  EXPECT_EQ(p.waits[0], 120);
  EXPECT_EQ(p.waits[1], 100);
  // Then the step is 100 + 40, an overrun of 40 against the wait of 100.
  EXPECT_EQ(p.waits[2], 100);

  const Played fast = play("loop3.gif", 1000, 40, 200);
  EXPECT_EQ(fast.waits[0], 60);
  EXPECT_EQ(fast.waits[1], 50) << "the correction comes before the speed scaling";
}

TEST(GifAnimator, AStopDuringTheWaitEndsAtOnce) {
  const Played p = play("loop0.gif", 2);
  EXPECT_FALSE(p.ended);
  EXPECT_EQ(p.frames, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(GifAnimator, SingleFrameDrawsOnceWithoutWaiting) {
  const Played p = play("plain.gif");
  EXPECT_TRUE(p.ended);
  EXPECT_EQ(p.frames, (std::vector<std::size_t>{0}));
  EXPECT_TRUE(p.waits.empty());
}

} // namespace
