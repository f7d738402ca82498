// The picture view as the window shows it: the front slot, status panels 3 to 5, the enabled
// commands, the geometry and cursor of `img`, zoom, fit, turns, panning, exports and wallpaper.
#include "../app/window_fixture.h"

#include "app/status_panels.h"
#include "picture/bmp.h"
#include "picture/picture_slot.h"
#include "picture/picture_view.h"
#include "picture/wallpaper.h"
#include "platform/dialogs.h"
#include "picture_test_util.h"

#include <QUrl>

#include <QAction>
#include <QMouseEvent>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>

using namespace quintex;

namespace {

// Commands that need a held picture: they are enabled after a good load and disabled again when a
// PNG fails to load. The odd spellings are the names menuAction() looks up, so they have to match
// the form's own.
const char* const kPictureCommands[] = {"Rotate1",          "RorateLeft1",     "UpDownmirror1",
                                        "LeftRightmirror1", "SettoWallPaper1", "SaveasaJPEG1",
                                        "SaveasaBMP1"};
// Kept apart from the list above because these stay enabled even when the picture failed to load
// and nothing is held.
const char* const kZoomCommands[] = {"More1", "Less1", "ActualSize1", "AutoBestfit1"};

// Runs the real main window with its outside effects replaced: wallpaper commands are recorded
// instead of run, and save dialogs answer with a path the test chose.
class PictureWindowTest : public test::MainWindowTest {
protected:
  // The environment, the two hooks and the configuration are all in place before start(), so the
  // window comes up with them.
  void SetUp() override {
    MainWindowTest::SetUp();
    // Data files placed by the XDG convention land below the work directory instead of in the
    // user's own data directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(work() + "/xdg-data"));
    // The wallpaper test expects the org.gnome commands, so the desktop is fixed here and does not
    // depend on the machine running the tests.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // Records each command as one line, program and arguments joined by spaces, and reports empty
    // output at once. Nothing is executed, so the desktop of whoever runs the tests stays as it
    // is.
    picture::setWallpaperRunner(
        [this](const picture::SetterCommand& c, std::function<void(const QByteArray&)> done) {
          ran << (QStringList{c.program} + c.arguments).join(' ');
          done({});
        });
    // The save dialog returns `target` as it is at the moment of the call, so a test must set it
    // before triggering the export. Caption and filter are kept as "caption|filter" for checking.
    dialogs::Overrides o;
    o.saveFileName = [this](const QString& caption, const QString&, const QString& filter) {
      saveDialogs << caption + "|" + filter;
      return target;
    };
    dialogs::setOverrides(o);
    writeConfig("INMode=0\r\nOUTMode=0\r\n");
    w = &start();
    // The tests derive picture sizes from the box, so the window gets a fixed size and the resize
    // is delivered before any test measures it.
    w->resize(1000, 800);
    QCoreApplication::processEvents();
  }
  // Both hooks capture this fixture, so they are dropped before it goes away; a later call would
  // otherwise reach a dead object.
  void TearDown() override {
    picture::setWallpaperRunner({});
    dialogs::setOverrides({});
    MainWindowTest::TearDown();
  }

  QWidget* box() const { return w->pictureSlot->sboximg; }
  picture::PictureImage* img() const { return w->pictureSlot->img; }
  // As used here, panel 0 holds the file, 3 the colour depth, 4 the size in pixels and 5 the scale
  // in percent.
  QString panel(int i) const { return w->StatusBar1->panelText(i); }
  bool enabled(const char* name) const { return menuAction(name)->isEnabled(); }

  // A picture made by ImageMagick: `spec` such as "gradient:red-blue", written as `name`
  // with the extra convert arguments in front of the name.
  QString makePicture(const QString& name, int width, int height, const QString& extra = {},
                      const QString& spec = "gradient:red-blue") {
    // The path is put between single quotes for the shell below, so `name` must not contain one.
    const QString path = work() + "/" + name;
    // A format prefix ("BMP3:") sticks to the file name.
    const QString out = extra.endsWith(':') ? extra + "'" + path + "'" : extra + " '" + path + "'";
    // The two strings go in with a single arg() call, which replaces %3 and %4 in one pass, so a
    // percent sign with a digit in the path is not taken for another placeholder. A typical result
    // is: convert -size 10x10 gradient:red-blue -type truecolor BMP3:'<path>'.
    test::shell(QString("MAGICK_THREAD_LIMIT=1 convert -size %1x%2 %3 %4")
                    .arg(width)
                    .arg(height)
                    .arg(spec, out)
                    .toStdString());
    return path;
  }
  void open(const QString& path) {
    // As the file list's handler runs it: what escapes goes to the error box.
    w->guard([&] { w->OpenFile(path); });
    // Delivers the pending layout and resize events, so that the geometry a test reads next is
    // settled.
    QCoreApplication::processEvents();
  }

  TForm1* w = nullptr;
  // One entry per wallpaper command and per save dialog, in the order they came.
  QStringList ran, saveDialogs;
  QString target;
};

TEST_F(PictureWindowTest, BestFitShowsPanelsCommandsAndScale) {
  // Opened so that the picture view is in front when its box is measured; the sizes of the cases
  // below are derived from that box.
  open(makePicture("first.bmp", 10, 10, "-type truecolor BMP3:"));
  const QSize b = box()->size();
  ASSERT_GT(b.width(), 100);
  struct Case {
    QString name;
    int width, height;
    QString extra;
    QString depth, percent;
  };
  // Best fit takes the smaller of the two ratios and does not enlarge. wide.bmp is two boxes wide
  // and half a box high, so the ratios are 0.5 and 2 and the panel shows 50%. The pictures smaller
  // than the box stay at 100%. PNG and icon leave the depth panel empty.
  const Case cases[] = {
      {"small.bmp", b.width() / 2, b.height() / 2, "-type truecolor BMP3:", "24bit", "100%"},
      {"wide.bmp", b.width() * 2, b.height() / 2, "-type truecolor BMP3:", "24bit", "50%"},
      {"pal.bmp", 31, 17, "-colors 16 -type palette -depth 4 BMP3:", "4bit", "100%"},
      {"photo.jpg", 40, 30, "", "24bit", "100%"},
      {"pic.png", 40, 30, "", "", "100%"},
      {"icon.ico", 32, 32, "", "", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    open(makePicture(c.name, c.width, c.height, c.extra));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(w->ViewerKind, ViewerKind::Picture);
    EXPECT_EQ(w->pcontent->currentWidget(), box());
    EXPECT_EQ(box()->objectName(), "sboximg");
    EXPECT_EQ(img()->objectName(), "img");
    EXPECT_EQ(panel(3), c.depth);
    EXPECT_EQ(panel(4), QString("%1x%2").arg(c.width).arg(c.height));
    EXPECT_EQ(panel(5), c.percent);
    EXPECT_EQ(panel(0), w->CurrentFile);
    EXPECT_EQ(img()->geometry(), box()->rect()); // best fit: the control fills the box
    // A fitted picture has nothing to pan, hence the plain arrow and not the hand.
    EXPECT_EQ(img()->cursor().shape(), Qt::ArrowCursor);
    for (const char* name : kZoomCommands) EXPECT_TRUE(enabled(name)) << name;
    for (const char* name : kPictureCommands) EXPECT_TRUE(enabled(name)) << name;
    for (QToolButton* t :
         {w->zoomin, w->zoomout, w->rorate, w->rotateleft, w->updownmirror, w->leftrightmirror})
      EXPECT_TRUE(t->isEnabled()) << t->objectName().toStdString();
  }
  // Best fit follows the box: a narrower window gives a smaller scale.
  open(makePicture("wide2.bmp", b.width() * 2, b.height() / 2, "-type truecolor BMP3:"));
  EXPECT_EQ(panel(5), "50%");
  w->resize(w->width() - 200, w->height());
  QCoreApplication::processEvents();
  // The percentage is computed in float and cut, not rounded. With a box 960 wide the picture is
  // 1920 wide; narrowed to 760 the ratio is 0.3958 and the panel shows 39%.
  EXPECT_EQ(panel(5),
            QString::number(static_cast<int>(static_cast<float>(box()->width()) /
                                             static_cast<float>(b.width() * 2) * 100.0f)) +
                "%");
  // Without this check the comparison above would also pass if the resize had not reached the box,
  // since both sides would then still be 50%.
  EXPECT_NE(panel(5), "50%");
  EXPECT_EQ(img()->geometry(), box()->rect());
  // Another viewer takes the commands away again.
  open(makeFile("note.txt", "text"));
  // One command from each list stands for its group.
  EXPECT_FALSE(enabled("Rotate1"));
  EXPECT_FALSE(enabled("More1"));
}

TEST_F(PictureWindowTest, ZoomStepsEndsAndFitBelowTheFirstStep) {
  open(makePicture("first.bmp", 10, 10, "-type truecolor BMP3:"));
  const QSize b = box()->size();
  // Fitted far below 2%: zoom out has no step, zoom in goes to 2%.
  // Wider than ImageMagick's limits: written by our own BMP writer.
  const std::string strip = picture::EncodeBmp(picture::makeDib(b.width() * 60, 4, 24));
  open(makeFile("strip.bmp", QByteArray::fromStdString(strip)));
  EXPECT_LT(w->pictureSlot->ZoomScale, 0.02f);
  // Kept as text so that the next check shows zooming out left the fitted scale alone, whatever it
  // was.
  const QString fitted = panel(5);
  menuAction("Less1")->trigger();
  EXPECT_EQ(panel(5), fitted);
  // An index of -1 means that no step is in use and the scale comes from the fit.
  EXPECT_EQ(w->pictureSlot->ZoomIndex, -1);
  menuAction("More1")->trigger();
  EXPECT_EQ(panel(5), "2%");
  // The expected width repeats the float product and the cut to int, because the same product in
  // double could end one pixel away.
  EXPECT_EQ(img()->width(), static_cast<int>(static_cast<float>(b.width() * 60) * 0.02f));
  menuAction("Less1")->trigger(); // stays on the first step
  EXPECT_EQ(panel(5), "2%");

  open(makePicture("unit.bmp", 100, 50, "-type truecolor BMP3:"));
  EXPECT_EQ(panel(5), "100%");
  // From the fitted 100% the next lower step is 0.7, so 100x50 becomes 70x35.
  w->zoomout->click();
  EXPECT_EQ(panel(5), "70%");
  EXPECT_EQ(img()->size(), QSize(70, 35));
  EXPECT_TRUE(img()->stretch());
  // Twelve clicks must be enough to get from 70% to the last step, with the surplus ones having no
  // effect. If steps are added to the zoom table, this count may have to grow.
  for (int i = 0; i < 12; ++i) w->zoomin->click();
  EXPECT_EQ(panel(5), "5000%"); // 50 is the last step and stays
  EXPECT_EQ(img()->width(), 5000);
  // Centred with a negative left: the hand cursor.
  EXPECT_EQ(img()->x(), (box()->width() - 5000) / 2);
  EXPECT_EQ(img()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PictureWindowTest, ActualSizeCentresAndPansWithinBounds) {
  open(makePicture("first.bmp", 10, 10, "-type truecolor BMP3:"));
  // Chosen while first.bmp is shown, the mode has to carry over to the pictures opened after it.
  // It also releases the best fit check mark.
  menuAction("ActualSize1")->trigger();
  EXPECT_FALSE(menuAction("AutoBestfit1")->isChecked());
  const QSize b = box()->size();
  open(makePicture("small.bmp", 101, 51, "-type truecolor BMP3:"));
  // The odd sizes make the integer division matter: in a box 900 wide the left edge is (900 - 101)
  // / 2 = 399.
  EXPECT_EQ(img()->geometry(), QRect((b.width() - 101) / 2, (b.height() - 51) / 2, 101, 51));
  EXPECT_EQ(img()->cursor().shape(), Qt::ArrowCursor);

  // The picture is 301 pixels too wide but half as high as the box, so it can be panned sideways
  // and not up or down.
  const int W = b.width() + 301, H = b.height() / 2;
  open(makePicture("wide.bmp", W, H, "-type truecolor BMP3:"));
  EXPECT_EQ(panel(5), "100%");
  EXPECT_EQ(img()->x(), -150); // -301 / 2 truncates toward zero
  EXPECT_EQ(img()->y(), (b.height() - H) / 2);
  EXPECT_EQ(img()->cursor().shape(), Qt::PointingHandCursor);

  // Sends a press and then a move straight to the control, with both points in its own
  // coordinates. The move carries NoButton as its cause and LeftButton as the held state, as Qt
  // reports a drag. No release is sent; the next drag starts with a fresh press. sendEvent() does
  // not take ownership, so the events can live on the stack.
  auto drag = [&](QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, img()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(img(), &press);
    QMouseEvent move(QEvent::MouseMove, to, img()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(img(), &move);
  };
  const QPoint start = img()->pos();
  // The left edge goes from -150 to -140; the 20 pixels downward are ignored.
  drag({200, 10}, {210, 30}); // right by 10; the picture fits vertically: no move that way
  EXPECT_EQ(img()->pos(), start + QPoint(10, 0));
  // Moving right by 700 would put the left edge at 560, so it is held at 0.
  drag({200, 10}, {900, 10}); // far right: the left edge stops at the box's left
  EXPECT_EQ(img()->x(), 0);
  // Moving left by 900 from 0 is held at -301, the box width less the picture width.
  drag({900, 10}, {0, 10}); // far left: the right edge stops at the box's right
  EXPECT_EQ(img()->x(), b.width() - W);
  // Moves without the left button do nothing.
  QMouseEvent hover(QEvent::MouseMove, QPoint(5, 5), img()->mapToGlobal(QPoint(5, 5)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(img(), &hover);
  EXPECT_EQ(img()->x(), b.width() - W);
}

TEST_F(PictureWindowTest, TurnsKeepTheScaleAndExportsTakeTheTurnedPicture) {
  open(makePicture("photo.jpg", 400, 200));
  // Zoom to 30%: from the fitted 100% down 0.7, 0.5, 0.3.
  for (int i = 0; i < 3; ++i) menuAction("Less1")->trigger();
  ASSERT_EQ(panel(5), "30%");
  // A JPEG is held in the screen's format: saved as BMP it is 32 bits.
  target = work() + "/plain.bmp";
  // The export writes the held picture at its full 400x200, not at the 30% on screen.
  menuAction("SaveasaBMP1")->trigger();
  EXPECT_EQ(test::runCommand("identify -format '%w %h %z' '" + target.toStdString() + "'"),
            "400 200 8"); // ImageMagick reports depth per channel; bits below
  // Byte 28 of a BMP is the low byte of the bits per pixel: 14 bytes of file header, then offset
  // 14 in the info header. The cast avoids a negative value where char is signed.
  EXPECT_EQ(static_cast<unsigned char>(test::readFile(target.toStdString())[28]), 32);

  w->rorate->click();
  EXPECT_EQ(w->pictureSlot->PictureWidth, 200);
  EXPECT_EQ(w->pictureSlot->PictureHeight, 400);
  EXPECT_EQ(panel(4), "400x200"); // the size from the load
  EXPECT_EQ(panel(5), "30%");
  // The turned 200x400 at the kept 30% gives 60x120, and the control is centred anew for that
  // shape.
  EXPECT_EQ(img()->size(), QSize(60, 120));
  EXPECT_EQ(img()->pos(), QPoint((box()->width() - 60) / 2, (box()->height() - 120) / 2));

  target = work() + "/turned.bmp";
  menuAction("SaveasaBMP1")->trigger();
  EXPECT_EQ(saveDialogs.last(), "Save as a BMP|BMP images(*.bmp)");
  const std::string turned = test::readFile(target.toStdString());
  EXPECT_EQ(static_cast<unsigned char>(turned[28]), 24); // the turn converted it to 24 bits
  EXPECT_EQ(test::runCommand("identify -format '%w %h' '" + target.toStdString() + "'"), "200 400");
  // Pixels: the turned file is the load turned clockwise (djpeg as the reference).
  const std::string ref = work().toStdString() + "/ref.png";
  // PIL counts its rotations counter-clockwise, so ROTATE_270 is a quarter turn clockwise. The
  // pixels are compared exactly, so the reference is decoded with djpeg's integer DCT and stored
  // as PNG, which loses nothing.
  test::shell(
      "djpeg -dct int '" + work().toStdString() + "/photo.jpg' | " + test::pil() +
      " -c \"import sys,io; from PIL import Image; Image.open(io.BytesIO(sys.stdin.buffer.read()))"
      ".transpose(Image.ROTATE_270).save('" +
      ref + "')\"");
  EXPECT_EQ(test::pilRgb(target.toStdString()), test::pilRgb(ref));

  target = work() + "/turned.jpg";
  menuAction("SaveasaJPEG1")->trigger();
  EXPECT_EQ(saveDialogs.last(), "Save as a JPEG|JPEG images(*.jpg,*.jpeg) (*.jpg *.jpeg)");
  // %Q is the JPEG quality as ImageMagick estimates it from the file.
  EXPECT_EQ(test::runCommand("identify -format '%w %h %Q' '" + target.toStdString() + "'"),
            "200 400 90");

  // Four turns and two mirrors later the picture is the loaded one again.
  w->rorate->click();
  w->rorate->click();
  w->rorate->click();
  w->updownmirror->click();
  w->updownmirror->click();
  target = work() + "/back.bmp";
  menuAction("SaveasaBMP1")->trigger();
  // The earlier turn and the three here make a full circle, so the sides are back at 400x200. This
  // line compares the size alone.
  EXPECT_EQ(test::runCommand("identify -format '%w %h' '" + target.toStdString() + "'"), "400 200");

  // An 8-bit BMP keeps its palette through a turn.
  open(makePicture("pal.bmp", 30, 20, "-colors 40 -type palette BMP3:"));
  menuAction("RorateLeft1")->trigger();
  target = work() + "/pal-turned.bmp";
  menuAction("SaveasaBMP1")->trigger();
  // Unlike the JPEG above, which a turn brings to 24 bits, a palette picture stays at 8.
  EXPECT_EQ(static_cast<unsigned char>(test::readFile(target.toStdString())[28]), 8);
}

TEST_F(PictureWindowTest, AFailedPngClearsThePicture) {
  open(makePicture("first.bmp", 50, 40, "-type truecolor BMP3:"));
  // Makes sure something is held, so that the empty slot after the first failure is the result of
  // clearing.
  ASSERT_FALSE(w->pictureSlot->held().empty());
  struct Case {
    QString name;
    QByteArray bytes;
  };
  // Empty bytes mark the case where no file is written at all and the path leads nowhere.
  for (const Case& c : {Case{"broken.png", "not a png at all"}, Case{"missing.png", {}}}) {
    SCOPED_TRACE(c.name.toStdString());
    const QString path = c.bytes.isEmpty() ? work() + "/" + c.name : makeFile(c.name, c.bytes);
    open(path);
    // A PNG that cannot be read is reported by the panels and the empty view, not by the error
    // box, unlike the formats in the next test.
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(panel(4), "0x0");
    EXPECT_EQ(panel(5), "100%");
    EXPECT_TRUE(w->pictureSlot->held().empty());
    EXPECT_TRUE(img()->picture().isNull());
    // The zoom commands stay enabled without a picture, while those that would change or export
    // one are disabled.
    for (const char* name : kZoomCommands) EXPECT_TRUE(enabled(name)) << name;
    for (const char* name : kPictureCommands) EXPECT_FALSE(enabled(name)) << name;
  }
}

TEST_F(PictureWindowTest, ReadingErrorsGoToTheErrorBox) {
  struct Case {
    QString name;
    QByteArray bytes;
    QString error;
  };
  // The texts are compared as beginnings, because what follows them may vary, such as the number
  // after "JPEG error #".
  const Case cases[] = {
      {"bad.bmp", "BM and nothing more", "Bitmap image is not valid"},
      {"bad.jpg", "no jpeg here", "JPEG error #"},
      {"bad.ico", "no icon", "Icon image is not valid"},
      {"bad.wmf", "no metafile here at all", "Metafile is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    errors.clear();
    open(makeFile(c.name, c.bytes));
    // Has to be fatal, since the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(c.error)) << errors[0].toStdString();
  }
  // A huge header is refused before any allocation.
  QByteArray huge = QByteArray::fromStdString(
      test::readFile(makePicture("h.bmp", 2, 2, "-type truecolor BMP3:").toStdString()));
  // Width and height are 32-bit little-endian numbers at offsets 18 and 22 of a BMP. The bytes 60
  // ea 00 00 read as 0xEA60, which is 60000. Eight bytes replace eight, so the rest of the tiny
  // 2x2 file keeps its place; at 24 bits the claimed picture would need over 10 GB.
  huge.replace(18, 8, QByteArray::fromHex("60ea000060ea0000"));
  errors.clear();
  open(makeFile("huge.bmp", huge));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "Picture too large: 60000x60000");
}

TEST_F(PictureWindowTest, MetafilesAndGif) {
  for (const char* name : {"red_rect.wmf", "red_rect.emf"}) {
    SCOPED_TRACE(name);
    open(makeFile(name, QByteArray::fromStdString(
                            test::readFile(test::fixturePath(std::string("picture/") + name)))));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    // The two files hold different sizes, so the expected one is picked by the extension.
    EXPECT_EQ(panel(4), QString(name).endsWith("wmf") ? "96x48" : "100x50");
    EXPECT_EQ(panel(3), "");
    // The rectangle's middle is red.
    const QImage shown = img()->picture();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
  }
  // A GIF is read by the picture view, not shown as text: one cut in its screen descriptor is
  // the reader's error.
  open(makeFile("anim.gif", "GIF89a"));
  // The file ends right after the six-byte signature, so the reader fails on the screen
  // descriptor. The count of one relies on the metafiles above having left no errors.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors.front().contains("Premature end of data")) << errors.front().toStdString();
}

TEST_F(PictureWindowTest, WallpaperTiledThenCentered) {
  open(makePicture("wall.bmp", 20, 10, "-type truecolor BMP3:"));
  const QString file = work() + "/xdg-data/Quintex/wallpaperfromquintex2.bmp";
  const QString uri =
      QUrl::fromLocalFile(picture::wallpaperFilePath()).toString(QUrl::FullyEncoded);
  menuAction("Tiled1")->trigger();
  // Opened after the command has run, so it loads the values just written.
  QSettings store(configHome() + "/quintex/quintex.ini", QSettings::IniFormat);
  EXPECT_EQ(store.value("Control Panel/Desktop/TileWallPaper").toString(), "1");
  EXPECT_EQ(store.value("Control Panel/Desktop/WallPaperStyle").toString(), "0");
  const QString stored = store.value("Control Panel/Desktop/WallPaper").toString();
  EXPECT_TRUE(stored.endsWith("/wallpaperfromquintex2.bmp")) << stored.toStdString();
  EXPECT_TRUE(QFile::exists(stored));
  EXPECT_EQ(test::runCommand("identify -format '%w %h' '" + stored.toStdString() + "'"), "20 10");
  // The first line ends in a space because its last argument is an empty string: the uri is
  // cleared before it is set. Each wallpaper is stored under the same path, so without the
  // clearing the second one would not change the setting's value.
  const QStringList tiled = {
      "gsettings set org.gnome.desktop.background picture-uri ",
      "gsettings set org.gnome.desktop.background picture-uri " + uri,
      "gsettings set org.gnome.desktop.background picture-uri-dark " + uri,
      "gsettings set org.gnome.desktop.background picture-options wallpaper"};
  EXPECT_EQ(ran, tiled);

  // Drops the tiled commands, so that the count and the indexes below refer to the centred run
  // alone.
  ran.clear();
  menuAction("Centered1")->trigger();
  // The store was loaded before the second command wrote its values, so it has to read the file
  // again.
  store.sync();
  EXPECT_EQ(store.value("Control Panel/Desktop/TileWallPaper").toString(), "0");
  EXPECT_EQ(store.value("Control Panel/Desktop/WallPaperStyle").toString(), "0");
  EXPECT_EQ(store.value("Control Panel/Desktop/WallPaper").toString(), stored);
  ASSERT_EQ(ran.size(), 4);
  EXPECT_EQ(ran[1], tiled[1]); // the same file, given again after the clear
  EXPECT_EQ(ran[3], "gsettings set org.gnome.desktop.background picture-options centered");
  Q_UNUSED(file);
}

// setterCommands() builds its list from its arguments alone here, so no window is needed and the
// real desktop plays no part.
TEST(WallpaperSetters, EachDesktopGetsItsCommands) {
  // The space and the apostrophe show how each desktop's form treats them: MATE takes the plain
  // path, while the uri forms encode the space as %20 and leave the apostrophe.
  const QString path = "/home/u/it's here.bmp";
  // Joining hides where one argument ends and the next begins, which is why the expected lines
  // show the path without quotes.
  auto joined = [](const QList<picture::SetterCommand>& cs) {
    QStringList out;
    for (const auto& c : cs) out << (QStringList{c.program} + c.arguments).join(' ');
    return out;
  };
  EXPECT_EQ(joined(picture::setterCommands("MATE", path, picture::WallpaperStyle::Stretched)),
            (QStringList{"gsettings set org.mate.background picture-filename ",
                         "gsettings set org.mate.background picture-filename " + path,
                         "gsettings set org.mate.background picture-options stretched"}));
  EXPECT_EQ(
      joined(picture::setterCommands("X-Cinnamon", path, picture::WallpaperStyle::Centered))[1],
      "gsettings set org.cinnamon.desktop.background picture-uri file:///home/u/it's%20here.bmp");
  // The last argument is a listing of Xfce properties, one per line. The two ending in last-image
  // each give three commands and /other gives none, which makes six.
  const QStringList xfce =
      joined(picture::setterCommands("XFCE", path, picture::WallpaperStyle::Tiled,
                                     "/backdrop/screen0/monitor0/workspace0/last-image\n/backdrop/"
                                     "screen0/monitorHDMI-1/workspace0/last-image\n/other\n"));
  ASSERT_EQ(xfce.size(), 6);
  EXPECT_EQ(xfce[1],
            "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitor0/workspace0/last-image "
            "--create -t string -s " +
                path);
  // The last command of the second monitor: last-image at the end of the property is replaced by
  // image-style, and tiled is written as the number 2.
  EXPECT_EQ(xfce[5],
            "xfconf-query -c xfce4-desktop -p "
            "/backdrop/screen0/monitorHDMI-1/workspace0/image-style --create -t int -s 2");
  const auto kde = picture::setterCommands("KDE", path, picture::WallpaperStyle::Centered);
  ASSERT_EQ(kde.size(), 1);
  // The dbus: prefix marks a service to be called, not a program to start.
  EXPECT_EQ(kde[0].program, "dbus:org.kde.plasmashell");
  // The uri sits in double quotes inside the script, so the apostrophe in the path does not end
  // the string.
  EXPECT_TRUE(kde[0].arguments[2].contains("\"file:///home/u/it's%20here.bmp\""));
  EXPECT_TRUE(kde[0].arguments[2].contains("'FillMode', 6"));
  // A desktop without known commands gives an empty list, not an error.
  EXPECT_TRUE(picture::setterCommands("sway", path, picture::WallpaperStyle::Tiled).isEmpty());
}

} // namespace
