#pragma once
// The picture slot: `sboximg` with `img` in the content pane, the picture state of the window
// (kind, size, pixel format, scale, zoom step, drag start) and the Image menu's commands: zoom,
// fit, quarter turns, mirrors, export and wallpaper.
#include "picture/dib.h"
#include "viewers/content_slot.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QAction;
class QToolButton;

namespace quintex::picture {
class PictureBox;
class PictureImage;
} // namespace quintex::picture

namespace quintex::picture::gif {
class GifPlayback;
class GifPainterClock;
} // namespace quintex::picture::gif

namespace quintex {

// The window's controls the slot serves.
struct PictureControls {
  QAction *More1 = nullptr, *Less1 = nullptr, *ActualSize1 = nullptr, *AutoBestfit1 = nullptr,
          *Rotate1 = nullptr, *RorateLeft1 = nullptr, *UpDownmirror1 = nullptr,
          *LeftRightmirror1 = nullptr, *SettoWallPaper1 = nullptr, *Centered1 = nullptr,
          *Tiled1 = nullptr, *Streched1 = nullptr, *SaveasaJPEG1 = nullptr, *SaveasaBMP1 = nullptr;
  QToolButton *zoomin = nullptr, *zoomout = nullptr, *rorate = nullptr, *rotateleft = nullptr,
              *updownmirror = nullptr, *leftrightmirror = nullptr;
  // ShowCurrentFile of the window (a fit item's reshow).
  std::function<void()> reshow;
  // A status panel's text, its width unchanged.
  std::function<void(int panel, const QString& text)> setPanelTextOnly;
};

class PictureSlot : public QObject, public ContentSlot {
  Q_OBJECT
public:
  explicit PictureSlot(SlotHost& host, QObject* parent = nullptr);
  // The window's menus and buttons exist after the content pane: they are attached then.
  void attach(PictureControls controls);

  QWidget* widget() const override;
  // Another viewer in front: an animation pauses where it is.
  void leave() override;
  // The window closes: an animation's painter is stopped and joined before its graphic goes.
  void closeDown();

  // ShowPicture: `kind` 1 GIF, 2 JPEG, 3 BMP, 4 PNG, 5 ICO, 6 WMF or EMF, 7 other raster formats.
  // A reading error throws with the text for the error box.
  void ShowPicture(const QString& path, int kind);

  void ZoomPicture(int direction);                   // 1 in, 0 out
  void RotatePicture(int direction);                 // 1 anticlockwise, 2 clockwise
  void RotateByScanLines(int layout, int direction); // layout 1 = 24 bits, 2 = 32 bits
  void TransformByCopy(int operation);               // 1 to 4
  void LayoutAtScale();
  void AutoBestfit1Click();
  void ActualSize1Click();
  void SaveasaJPEG1Click();
  void SaveasaBMP1Click();
  void SetWallpaper(int style); // 1 centred, 2 stretched, 3 tiled

  // The picture state of the window.
  std::int32_t PictureKind = 0;
  std::int32_t PictureWidth = 0;
  std::int32_t PictureHeight = 0;
  std::uint8_t PixelFormat = 0;
  float ZoomScale = 1.0f;
  std::int32_t ZoomIndex = -1;
  std::int32_t DragStartX = 0;
  std::int32_t DragStartY = 0;
  // The held picture in its own format (what the turns and exports use).
  const picture::Dib& held() const { return dib_; }
  // The GIF on show, still or animated (empty for the other kinds).
  picture::gif::GifPlayback& gif() const { return *gif_; }
  // Tests: makes the painter's clock of each GIF loaded from now on.
  std::function<std::unique_ptr<picture::gif::GifPainterClock>()> gifClock;

  picture::PictureBox* sboximg = nullptr;
  picture::PictureImage* img = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setHeld(picture::Dib dib);
  // The layout, commands and status panels of a picture just loaded.
  void showLoaded(const QString& path, int kind, int width, int height, const QString& depth,
                  bool failedPng);
  // Best fit or actual size, by the checked item, of the picture's size.
  void layoutAtFitOrActualSize();
  // A fit item on an animated GIF in front: laid out again without reading the file again.
  bool relayoutGif();
  // An animation runs only while the slot is in front and the window not minimised.
  void updateShown();
  void boxResized();
  void imgMouseDown(QPoint pos);
  void imgMouseMove(QPoint pos, Qt::MouseButtons buttons);
  void saveHeld(const QString& target, bool jpeg);

  SlotHost& host_;
  PictureControls c_;
  picture::Dib dib_;
  picture::gif::GifPlayback* gif_ = nullptr;
  bool front_ = false;
  QWidget* watchedWindow_ = nullptr;
  // The scale was set by a best-fit layout, which a resize of the box recomputes.
  bool fitted_ = false;
};

} // namespace quintex
