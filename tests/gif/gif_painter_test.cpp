// The painter thread without the window: hand-over to the UI thread, the clock that moves it,
// pause, and stop and join at any moment.
#include "gif_test_support.h"
#include "picture/gif/gif_painter_qt.h"
#include "picture/gif/gif_playback_qt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quintex::picture::gif;
using quintex::test::LoadedGif;
using quintex::test::loadGifFixture;

namespace {

std::shared_ptr<TGifGraphic> load(const char* name) {
  auto g = std::make_shared<LoadedGif>();
  loadGifFixture(*g, name);
  return std::shared_ptr<TGifGraphic>(g, &g->gif);
}

// loop0.gif: three frames of red, green, blue, 120 ms each, looping for ever.
QRgb colourOf(const TGIFPainter& p) { return p.Frame().pixel(1, 1); }

// Processes events until the painter's newest frame is frame `index`.
bool waitForFrame(TGIFPainter& p, std::size_t index, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!p.Frame().isNull() && p.FrameIndex() == index) return true;
  }
  return false;
}

// Moves a manual clock once the painter waits on it.
void advance(TGIFPainter& p, std::int64_t ms) {
  QElapsedTimer t;
  t.start();
  while (!p.Clock().waiting() && t.elapsed() < 3000) QThread::msleep(1);
  p.Clock().advance(ms);
}

TEST(GifPainter, FramesAdvanceWhenTheClockMoves) {
  auto clock = std::make_unique<GifPainterClock>(true);
  TGIFPainter painter(load("loop0.gif"), std::move(clock));
  QSignalSpy ready(&painter, &TGIFPainter::FrameReady);
  painter.Start();
  ASSERT_TRUE(waitForFrame(painter, 0));
  EXPECT_EQ(colourOf(painter), qRgba(255, 0, 0, 255));
  EXPECT_EQ(painter.Frame().size(), QSize(4, 4));

  advance(painter, 119);
  QTest::qWait(50);
  EXPECT_EQ(painter.FrameIndex(), 0u) << "not before the 120 ms delay";
  advance(painter, 1);
  ASSERT_TRUE(waitForFrame(painter, 1));
  EXPECT_EQ(colourOf(painter), qRgba(0, 255, 0, 255));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ready.count() >= 2; }, 3000));
  advance(painter, 120);
  ASSERT_TRUE(waitForFrame(painter, 2));
  advance(painter, 120);
  ASSERT_TRUE(waitForFrame(painter, 0)) << "loops for ever";
  painter.Stop();
  EXPECT_FALSE(painter.Running());
}

TEST(GifPainter, PausedItStandsStillAndGoesOnWhereItWas) {
  TGIFPainter painter(load("loop0.gif"), std::make_unique<GifPainterClock>(true));
  painter.Start();
  ASSERT_TRUE(waitForFrame(painter, 0));
  advance(painter, 100);
  painter.SetPaused(true);
  advance(painter, 5000);
  QTest::qWait(50);
  EXPECT_EQ(painter.FrameIndex(), 0u);
  painter.SetPaused(false);
  advance(painter, 19);
  QTest::qWait(50);
  EXPECT_EQ(painter.FrameIndex(), 0u) << "the paused time does not count";
  advance(painter, 1);
  EXPECT_TRUE(waitForFrame(painter, 1));
}

TEST(GifPainter, StopCutsTheWaitShortWithoutTheUiThread) {
  // Real clock, delays of 120 ms and the UI thread never looking: frames pile up unseen, and
  // the stop still returns at once.
  TGIFPainter painter(load("loop0.gif"), nullptr);
  painter.Start();
  QThread::msleep(300);
  QElapsedTimer t;
  t.start();
  painter.Stop();
  EXPECT_LT(t.elapsed(), 100);
  EXPECT_FALSE(painter.Running());
  painter.Stop();

  // A paused painter stops as well.
  TGIFPainter paused(load("loop0.gif"), nullptr);
  paused.Start();
  paused.SetPaused(true);
  t.restart();
  paused.Stop();
  EXPECT_LT(t.elapsed(), 100);
}

TEST(GifPainter, PlaysOnceAndEndsOnTheLastFrame) {
  TGIFPainter painter(load("noloop.gif"), std::make_unique<GifPainterClock>(true));
  painter.Start();
  ASSERT_TRUE(waitForFrame(painter, 0));
  advance(painter, 120);
  ASSERT_TRUE(waitForFrame(painter, 1));
  advance(painter, 120);
  ASSERT_TRUE(waitForFrame(painter, 2));
  QElapsedTimer t;
  t.start();
  while (painter.Running() && t.elapsed() < 3000) QTest::qWait(10);
  EXPECT_FALSE(painter.Running()) << "the thread ends by itself after one pass";
  EXPECT_EQ(colourOf(painter), qRgba(0, 0, 255, 255));
}

TEST(GifPainter, StillFrameLeavesTransparentPixelsUnpainted) {
  auto gif = load("disposal.gif");
  const QImage first = GifFirstFrame(*gif);
  EXPECT_EQ(first.size(), QSize(6, 6));
  EXPECT_EQ(first.pixel(0, 0), qRgba(255, 255, 255, 255));
  auto cut = load("offscreen.gif");
  const QImage clipped = GifFirstFrame(*cut);
  EXPECT_EQ(qAlpha(clipped.pixel(0, 0)), 0);
  EXPECT_EQ(clipped.pixel(5, 6), qRgba(0, 0, 255, 255));
}

QString fixture(const char* name) {
  return QString::fromStdString(quintex::test::fixturePath(std::string("gif/") + name));
}

TEST(GifPlayback, StillPictureHasNoPainter) {
  GifPlayback playback;
  QSignalSpy changed(&playback, &GifPlayback::Changed);
  playback.Load(fixture("plain.gif"));
  EXPECT_FALSE(playback.Animated());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(playback.ScreenSize(), QSize(4, 4));
  // Pattern (x + 2y) % 4 over red, green, blue, white.
  EXPECT_EQ(playback.Image().pixel(1, 0), qRgba(0, 255, 0, 255));
  EXPECT_EQ(playback.Image().pixel(1, 1), qRgba(255, 255, 255, 255));
}

TEST(GifPlayback, AnimationPausesWhenHiddenAndStopsOnTheNextLoad) {
  GifPlayback playback;
  QSignalSpy changed(&playback, &GifPlayback::Changed);
  playback.Load(fixture("loop0.gif"), std::make_unique<GifPainterClock>(true));
  ASSERT_TRUE(playback.Animated());
  EXPECT_EQ(playback.ScreenSize(), QSize(4, 4));
  TGIFPainter& painter = *playback.Painter();
  ASSERT_TRUE(waitForFrame(painter, 0));
  advance(painter, 120);
  ASSERT_TRUE(waitForFrame(painter, 1));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return playback.Image().pixel(0, 0) == qRgba(0, 255, 0, 255); }, 3000))
      << "the frame handed over becomes the picture's image";

  playback.SetShown(false);
  EXPECT_TRUE(painter.Clock().paused());
  playback.SetShown(true);
  EXPECT_FALSE(painter.Clock().paused());

  // A file that does not read changes nothing.
  EXPECT_THROW(playback.Load(fixture("circular.gif")), GifError);
  EXPECT_EQ(playback.Painter(), &painter);
  EXPECT_TRUE(painter.Running());

  // The next picture stops and joins the painter while it waits.
  QElapsedTimer t;
  t.start();
  playback.Load(fixture("plain.gif"));
  EXPECT_LT(t.elapsed(), 200);
  EXPECT_FALSE(playback.Animated());
  EXPECT_EQ(playback.Image().size(), QSize(4, 4));
  playback.Clear();
  EXPECT_TRUE(playback.Empty());
}

} // namespace
