// GIFs in the real window: what is enabled and shown, frames drawn over the black box, the
// painter moved by a manual clock, paused while not seen, and stopped when the picture or the
// window goes.
#include "../app/window_fixture.h"

#include "app/status_panels.h"
#include "picture/gif/gif_playback_qt.h"
#include "picture/picture_slot.h"
#include "picture/picture_view.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>

using namespace quintex;
using picture::gif::GifPainterClock;
using picture::gif::TGIFPainter;

namespace {

const char* const kZoomCommands[] = {"More1", "Less1", "ActualSize1", "AutoBestfit1"};
const char* const kHeldCommands[] = {"Rotate1",          "RorateLeft1",     "UpDownmirror1",
                                     "LeftRightmirror1", "SettoWallPaper1", "SaveasaJPEG1",
                                     "SaveasaBMP1"};

class GifWindowTest : public test::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    writeConfig("INMode=0\r\nOUTMode=0\r\n");
    w = &start();
    w->resize(1000, 800);
    w->pictureSlot->gifClock = [] { return std::make_unique<GifPainterClock>(true); };
    QCoreApplication::processEvents();
  }

  QWidget* box() const { return w->pictureSlot->sboximg; }
  picture::PictureImage* img() const { return w->pictureSlot->img; }
  picture::gif::GifPlayback& gif() const { return w->pictureSlot->gif(); }
  QString panel(int i) const { return w->StatusBar1->panelText(i); }
  bool enabled(const char* name) const { return menuAction(name)->isEnabled(); }

  // A 24-bit BMP made by ImageMagick.
  QString makeBmp(const QString& name) {
    const QString path = work() + "/" + name;
    int status = -1;
    test::runCommand(
        ("MAGICK_THREAD_LIMIT=1 convert -size 10x10 xc:red -type truecolor BMP3:'" + path + "'")
            .toStdString(),
        &status);
    EXPECT_EQ(status, 0);
    return path;
  }
  QString fixture(const QString& name) {
    return makeFile(name, QByteArray::fromStdString(
                              test::readFile(test::fixturePath("gif/" + name.toStdString()))));
  }
  void open(const QString& path) {
    w->guard([&] { w->OpenFile(path); });
    QCoreApplication::processEvents();
  }
  // The colour the window shows in the middle of the picture (or at a fraction of it): the box
  // is grabbed, so the black under unpainted pixels counts.
  QColor shownAt(double fx = 0.5, double fy = 0.5) const {
    const QRect r = img()->pictureRect().translated(img()->pos());
    const QImage shot = box()->grab().toImage();
    return shot.pixelColor(r.x() + int(r.width() * fx), r.y() + int(r.height() * fy));
  }
  // Moves the painter's manual clock once it waits, then lets the frame reach the window.
  void advance(std::int64_t ms, std::size_t expectFrame) {
    TGIFPainter* p = gif().Painter();
    ASSERT_NE(p, nullptr);
    QElapsedTimer t;
    t.start();
    while (!p->Clock().waiting() && t.elapsed() < 3000) QThread::msleep(1);
    p->Clock().advance(ms);
    t.restart();
    // The frame is composed before its hand-over is queued: wait for the window to draw it.
    while ((p->FrameIndex() != expectFrame || img()->picture() != p->Frame()) && t.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(p->FrameIndex(), expectFrame);
    ASSERT_EQ(img()->picture(), p->Frame());
  }
  // loop0.gif: 4 × 4, frames red, green, blue, 120 ms each, looping.
  void openAnimation() {
    open(fixture("loop0.gif"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(gif().Animated());
  }

  TForm1* w = nullptr;
};

TEST_F(GifWindowTest, StillGifShowsWithOnlyZoomAndFit) {
  // After a BMP, so that its turns and exports were on before.
  open(makeBmp("first.bmp"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  ASSERT_TRUE(enabled("Rotate1"));
  const std::uint8_t formatBefore = w->pictureSlot->PixelFormat;
  open(fixture("interlaced5.gif"));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(w->ViewerKind, ViewerKind::Picture);
  EXPECT_EQ(w->pcontent->currentWidget(), box());
  EXPECT_EQ(w->pictureSlot->PictureKind, 1);
  EXPECT_EQ(w->pictureSlot->PixelFormat, formatBefore);
  EXPECT_FALSE(gif().Animated());
  EXPECT_EQ(panel(3), "");
  EXPECT_EQ(panel(4), "3x5");
  EXPECT_EQ(panel(0), w->CurrentFile);
  for (const char* name : kZoomCommands) EXPECT_TRUE(enabled(name)) << name;
  for (const char* name : kHeldCommands) EXPECT_FALSE(enabled(name)) << name;
  for (const char* name : {"zoomin", "zoomout"})
    EXPECT_TRUE(w->findChild<QToolButton*>(name)->isEnabled()) << name;
  for (const char* name : {"rorate", "rotateleft", "updownmirror", "leftrightmirror"})
    EXPECT_FALSE(w->findChild<QToolButton*>(name)->isEnabled()) << name;
  // Rows 0 to 4 have colours 0, 1, 2, 3, 0 of red, green, blue, white once de-interlaced.
  EXPECT_EQ(img()->picture().size(), QSize(3, 5));
  EXPECT_EQ(img()->picture().pixelColor(1, 1), QColor(0, 255, 0));
  EXPECT_EQ(img()->picture().pixelColor(1, 3), QColor(255, 255, 255));
  EXPECT_EQ(w->History.entries().front(), w->CurrentFile.toStdString());
}

TEST_F(GifWindowTest, UnpaintedPixelsLeaveTheBlackBox) {
  // offscreen.gif, first frame: a blue 6 × 6 frame at (5, 6) of an 8 × 8 screen, clipped; the
  // rest of the screen is never painted.
  open(fixture("offscreen.gif"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(panel(4), "8x8");
  const QImage frame = img()->picture();
  ASSERT_EQ(frame.size(), QSize(8, 8));
  EXPECT_EQ(frame.pixelColor(1, 1).alpha(), 0);
  EXPECT_EQ(frame.pixelColor(6, 7), QColor(0, 0, 255));
  // Zoomed in, so the screen's pixels are wide enough to sample.
  for (int i = 0; i < 6; ++i) menuAction("More1")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(shownAt(0.1, 0.1), QColor(Qt::black));
  EXPECT_EQ(shownAt(0.85, 0.95), QColor(0, 0, 255));
}

TEST_F(GifWindowTest, ReadErrorGoesToTheErrorBoxAndKeepsThePicture) {
  openAnimation();
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"bad_signature.gif", "Invalid GIF signature"},
                        Case{"code_size12.gif", "Invalid GIF data"}}) {
    SCOPED_TRACE(c.name);
    errors.clear();
    const auto history = w->History.entries();
    open(fixture(c.name));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(c.text)) << errors.front().toStdString();
    EXPECT_EQ(w->History.entries(), history);
    // The animation before goes on.
    EXPECT_TRUE(gif().Animated());
    EXPECT_EQ(panel(4), "4x4");
  }
}

TEST_F(GifWindowTest, AnimationAdvancesWithTheClockAndKeepsRunningThroughZoomAndFit) {
  openAnimation();
  EXPECT_EQ(panel(4), "4x4");
  EXPECT_EQ(shownAt(), QColor(255, 0, 0));
  advance(120, 1);
  EXPECT_EQ(shownAt(), QColor(0, 255, 0));

  menuAction("More1")->trigger();
  QCoreApplication::processEvents();
  QPointer<TGIFPainter> painter = gif().Painter();
  advance(120, 2);
  EXPECT_EQ(shownAt(), QColor(0, 0, 255));

  // Fit and actual size lay the picture out again; the same painter goes on.
  menuAction("ActualSize1")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(gif().Painter(), painter.data());
  EXPECT_EQ(img()->size(), QSize(4, 4));
  advance(120, 0);
  EXPECT_EQ(shownAt(), QColor(255, 0, 0));
  menuAction("AutoBestfit1")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(gif().Painter(), painter.data());
  EXPECT_EQ(img()->geometry(), box()->rect());
  EXPECT_EQ(panel(5), "100%");
  advance(120, 1);
  EXPECT_EQ(shownAt(), QColor(0, 255, 0));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(GifWindowTest, NotSeenPausesAndGoesOnWhereItWas) {
  openAnimation();
  TGIFPainter* p = gif().Painter();
  advance(120, 1);

  // Minimised: paused; restored: goes on.
  w->setWindowState(w->windowState() | Qt::WindowMinimized);
  QCoreApplication::processEvents();
  EXPECT_TRUE(p->Clock().paused());
  w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  QCoreApplication::processEvents();
  EXPECT_FALSE(p->Clock().paused());

  // A text file in front pauses it: the clock moving changes nothing then.
  open(makeFile("note.txt", "hello"));
  EXPECT_EQ(w->ViewerKind, ViewerKind::Text);
  ASSERT_EQ(gif().Painter(), p);
  EXPECT_TRUE(p->Clock().paused());
  p->Clock().advance(1000);
  QThread::msleep(50);
  QCoreApplication::processEvents();
  EXPECT_EQ(p->FrameIndex(), 1u);
  // Minimising and restoring meanwhile does not start it either.
  w->setWindowState(w->windowState() | Qt::WindowMinimized);
  w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  QCoreApplication::processEvents();
  EXPECT_TRUE(p->Clock().paused());
}

TEST_F(GifWindowTest, NextPictureOrWindowCloseStopsAndJoinsThePainter) {
  openAnimation();
  advance(120, 1);
  QPointer<TGIFPainter> first = gif().Painter();
  ASSERT_TRUE(first->Running());

  // Another GIF: the first painter is gone (its destructor joins the thread).
  open(fixture("loop3.gif"));
  EXPECT_TRUE(first.isNull());
  ASSERT_TRUE(gif().Animated());
  EXPECT_EQ(shownAt(), QColor(255, 0, 0));

  // A picture of another kind.
  QPointer<TGIFPainter> second = gif().Painter();
  open(makeBmp("pic.bmp"));
  EXPECT_EQ(panel(4), "10x10");
  EXPECT_TRUE(second.isNull());
  EXPECT_TRUE(gif().Empty());

  // The window closing mid-animation.
  openAnimation();
  advance(120, 1);
  QPointer<TGIFPainter> third = gif().Painter();
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(third.isNull());
  EXPECT_TRUE(gif().Empty());
}

} // namespace
