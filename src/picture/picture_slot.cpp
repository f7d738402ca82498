#include "picture/picture_slot.h"

#include "picture/bmp.h"
#include "picture/gif/gif_playback_qt.h"
#include "picture/jpeg_codec.h"
#include "picture/picture_loader.h"
#include "picture/picture_view.h"
#include "picture/transforms.h"
#include "picture/wallpaper.h"
#include "picture/zoom.h"
#include "platform/dialogs.h"
#include "platform/safe_file.h"
#include "platform/wait_cursor.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <cstring>
#include <vector>

namespace quintex {

using picture::PictureImage;

PictureSlot::PictureSlot(SlotHost& host, QObject* parent) : QObject(parent), host_(host) {
  sboximg = new picture::PictureBox;
  img = new PictureImage(sboximg);
  gif_ = new picture::gif::GifPlayback(this);
  // Each frame the painter hands over is drawn as it comes; unpainted pixels (alpha 0) leave
  // the black box showing.
  connect(gif_, &picture::gif::GifPlayback::Changed, this, [this] {
    if (!gif_->Empty()) img->setPicture(gif_->Image());
  });
  connect(sboximg, &picture::PictureBox::resized, this, [this] { boxResized(); });
  connect(img, &PictureImage::mousePressed, this,
          [this](QPoint p, Qt::MouseButton) { imgMouseDown(p); });
  connect(img, &PictureImage::mouseMoved, this,
          [this](QPoint p, Qt::MouseButtons b) { imgMouseMove(p, b); });
}

void PictureSlot::attach(PictureControls controls) {
  c_ = std::move(controls);
  auto on = [this](QAction* a, std::function<void()> f) {
    if (a) connect(a, &QAction::triggered, this, [this, f] { host_.guard(f); });
  };
  auto onButton = [this](QToolButton* b, std::function<void()> f) {
    if (b) connect(b, &QToolButton::clicked, this, [this, f] { host_.guard(f); });
  };
  on(c_.More1, [this] { ZoomPicture(1); });
  on(c_.Less1, [this] { ZoomPicture(0); });
  onButton(c_.zoomin, [this] { ZoomPicture(1); });
  onButton(c_.zoomout, [this] { ZoomPicture(0); });
  on(c_.AutoBestfit1, [this] { AutoBestfit1Click(); });
  on(c_.ActualSize1, [this] { ActualSize1Click(); });
  on(c_.Rotate1, [this] { RotatePicture(2); });
  on(c_.RorateLeft1, [this] { RotatePicture(1); });
  onButton(c_.rorate, [this] { RotatePicture(2); });
  onButton(c_.rotateleft, [this] { RotatePicture(1); });
  on(c_.UpDownmirror1, [this] { TransformByCopy(3); });
  on(c_.LeftRightmirror1, [this] { TransformByCopy(4); });
  onButton(c_.updownmirror, [this] { TransformByCopy(3); });
  onButton(c_.leftrightmirror, [this] { TransformByCopy(4); });
  on(c_.SaveasaJPEG1, [this] { SaveasaJPEG1Click(); });
  on(c_.SaveasaBMP1, [this] { SaveasaBMP1Click(); });
  on(c_.Centered1, [this] { SetWallpaper(1); });
  on(c_.Streched1, [this] { SetWallpaper(2); });
  on(c_.Tiled1, [this] { SetWallpaper(3); });
}

QWidget* PictureSlot::widget() const { return sboximg; }

void PictureSlot::setHeld(picture::Dib dib) {
  dib_ = std::move(dib);
  std::vector<std::uint8_t> bgrx;
  picture::toBgrx32(dib_, bgrx);
  QImage image;
  if (!dib_.empty()) {
    image = QImage(dib_.width, dib_.height, QImage::Format_RGB32);
    const std::size_t rowLength = static_cast<std::size_t>(dib_.width) * 4;
    for (int y = 0; y < dib_.height; ++y)
      std::memcpy(image.scanLine(y), bgrx.data() + y * rowLength, rowLength);
  }
  img->setPicture(image);
}

void PictureSlot::ShowPicture(const QString& path, int kind) {
  ZoomIndex = -1;
  img->unsetCursor();
  std::int32_t width = 0, height = 0;
  img->setStretch(false);
  img->setAutoSize(true);
  QString depth;

  if (kind == 1) {
    {
      WaitCursor wait;
      // A reading error throws from here with nothing changed; a success stops the previous
      // animation first.
      gif_->Load(path, gifClock ? gifClock() : nullptr);
    }
    PictureKind = kind;
    // The turns, exports and wallpaper stay off for a GIF: nothing is held in their format.
    dib_ = {};
    const QSize screen = gif_->ScreenSize();
    width = screen.width();
    height = screen.height();
    img->setPicture(gif_->Image());
    showLoaded(path, kind, width, height, depth, false);
    return;
  }

  picture::LoadedPicture loaded = [&] {
    WaitCursor wait;
    return picture::LoadPicture(path, kind);
  }();
  PictureKind = kind;
  gif_->Clear();
  if (kind == 4 && loaded.pngResult != 0) {
    // The previous file's picture must not stay on show under this name, where saving and
    // the wallpaper would act on it.
    setHeld({});
  } else {
    width = loaded.dib.width;
    height = loaded.dib.height;
    if (loaded.pixelFormat) PixelFormat = static_cast<std::uint8_t>(*loaded.pixelFormat);
    depth = loaded.depthText;
    setHeld(std::move(loaded.dib));
  }
  showLoaded(path, kind, width, height, depth, kind == 4 && loaded.pngResult != 0);
}

void PictureSlot::showLoaded(const QString& path, int kind, int width, int height,
                             const QString& depth, bool failedPng) {
  PictureWidth = width;
  PictureHeight = height;

  // In front first: a box that was hidden still has its old size.
  host_.showInPane(sboximg);
  if (QWidget* pane = sboximg->parentWidget()) sboximg->setGeometry(pane->contentsRect());
  layoutAtFitOrActualSize();

  for (QAction* a : {c_.More1, c_.Less1, c_.ActualSize1, c_.AutoBestfit1})
    if (a) a->setEnabled(true);
  for (QToolButton* b : {c_.zoomout, c_.zoomin})
    if (b) b->setEnabled(true);
  if (kind != 1 && !failedPng) {
    for (QToolButton* b : {c_.rorate, c_.rotateleft, c_.leftrightmirror, c_.updownmirror})
      if (b) b->setEnabled(true);
    for (QAction* a : {c_.Rotate1, c_.RorateLeft1, c_.UpDownmirror1, c_.LeftRightmirror1,
                       c_.SettoWallPaper1, c_.SaveasaJPEG1, c_.SaveasaBMP1})
      if (a) a->setEnabled(true);
  }
  host_.showFileStatus(path);
  host_.setStatusPanel(4, QString::number(width) + "x" + QString::number(height));
  host_.setStatusPanel(5, QString::number(picture::Percent(ZoomScale)) + "%");
  if (c_.setPanelTextOnly) c_.setPanelTextOnly(3, depth);
  host_.takeFront(*this, ViewerKind::Picture);
  front_ = true;
  // Minimising the window pauses an animation too.
  if (QWidget* top = sboximg->window(); top != sboximg && top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
  }
  updateShown();
}

void PictureSlot::layoutAtFitOrActualSize() {
  const QSize box = sboximg->size();
  const int width = PictureWidth, height = PictureHeight;
  if (c_.AutoBestfit1 && c_.AutoBestfit1->isChecked()) {
    img->setAlign(PictureImage::Align::Client);
    ZoomScale = picture::FitScale(box.width(), box.height(), width, height);
    fitted_ = true;
  } else {
    ZoomScale = 1.0f;
    fitted_ = false;
    img->setAlign(PictureImage::Align::None);
    const int left = (box.width() - width) / 2, top = (box.height() - height) / 2;
    img->move(left, top);
    if (left < 0 || top < 0) img->setCursor(Qt::PointingHandCursor);
  }
}

bool PictureSlot::relayoutGif() {
  if (PictureKind != 1 || !front_ || gif_->Empty()) return false;
  // Showing the file again would start the animation over: only the layout changes.
  ZoomIndex = -1;
  img->unsetCursor();
  img->setStretch(false);
  img->setAutoSize(true);
  layoutAtFitOrActualSize();
  host_.setStatusPanel(5, QString::number(picture::Percent(ZoomScale)) + "%");
  return true;
}

void PictureSlot::leave() {
  front_ = false;
  updateShown();
}

void PictureSlot::closeDown() {
  front_ = false;
  gif_->Clear();
}

void PictureSlot::updateShown() {
  const bool minimised = watchedWindow_ && watchedWindow_->isMinimized();
  gif_->SetShown(front_ && !minimised);
}

bool PictureSlot::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange) updateShown();
  return QObject::eventFilter(watched, event);
}

void PictureSlot::boxResized() {
  if (img->align() == PictureImage::Align::Client) img->setGeometry(sboximg->rect());
  if (!fitted_ || !host_.inPane(sboximg)) return;
  const QSize box = sboximg->size();
  ZoomScale = picture::FitScale(box.width(), box.height(), PictureWidth, PictureHeight);
  host_.setStatusPanel(5, QString::number(picture::Percent(ZoomScale)) + "%");
}

void PictureSlot::LayoutAtScale() {
  fitted_ = false;
  img->setStretch(true);
  img->setAutoSize(false);
  img->setAlign(PictureImage::Align::None);
  const int w = picture::Scaled(PictureWidth, ZoomScale);
  const int h = picture::Scaled(PictureHeight, ZoomScale);
  const int left = (sboximg->width() - w) / 2, top = (sboximg->height() - h) / 2;
  img->setGeometry(left, top, w, h);
  if (left < 0 || top < 0)
    img->setCursor(Qt::PointingHandCursor);
  else
    img->unsetCursor();
}

void PictureSlot::ZoomPicture(int direction) {
  ZoomIndex = picture::NextZoomIndex(direction == 1, ZoomIndex, ZoomScale);
  if (ZoomIndex == -1) return;
  ZoomScale = static_cast<float>(picture::kZoomLevels[ZoomIndex]);
  LayoutAtScale();
  host_.setStatusPanel(5, QString::number(picture::Percent(ZoomScale)) + "%");
}

void PictureSlot::AutoBestfit1Click() {
  c_.AutoBestfit1->setChecked(true);
  if (c_.ActualSize1) c_.ActualSize1->setChecked(false);
  if (relayoutGif()) return;
  if (!host_.currentFile().isEmpty() && c_.reshow) c_.reshow();
}

void PictureSlot::ActualSize1Click() {
  c_.ActualSize1->setChecked(true);
  if (c_.AutoBestfit1) c_.AutoBestfit1->setChecked(false);
  if (relayoutGif()) return;
  if (!host_.currentFile().isEmpty() && c_.reshow) c_.reshow();
}

void PictureSlot::RotatePicture(int direction) {
  if (PictureKind == 2 && PixelFormat == 0)
    RotateByScanLines(1, direction);
  else if (PictureKind == 3 && PixelFormat == 6)
    RotateByScanLines(1, direction);
  else if (PictureKind == 3 && PixelFormat == 7)
    RotateByScanLines(2, direction);
  else
    TransformByCopy(direction);
}

void PictureSlot::RotateByScanLines(int layout, int direction) {
  if (dib_.empty()) return;
  WaitCursor wait;
  std::swap(PictureWidth, PictureHeight);
  setHeld(picture::RotateByScanLines(dib_, layout == 1 ? 24 : 32,
                                     static_cast<picture::Direction>(direction)));
  LayoutAtScale();
}

void PictureSlot::TransformByCopy(int operation) {
  if (dib_.empty()) return;
  WaitCursor wait;
  if (operation == 1 || operation == 2) std::swap(PictureWidth, PictureHeight);
  setHeld(picture::TransformByCopy(dib_, static_cast<picture::Operation>(operation)));
  LayoutAtScale();
}

void PictureSlot::imgMouseDown(QPoint pos) {
  DragStartX = pos.x();
  DragStartY = pos.y();
}

void PictureSlot::imgMouseMove(QPoint pos, Qt::MouseButtons buttons) {
  if (!(buttons & Qt::LeftButton)) return;
  const int dx = pos.x() - DragStartX, dy = pos.y() - DragStartY;
  int left = img->x(), top = img->y();
  const int boxW = sboximg->width(), boxH = sboximg->height();
  if (dx != 0 && img->width() > boxW) {
    left += dx;
    if (left > 0) left = 0;
    if (left < boxW - img->width()) left = boxW - img->width();
  }
  if (dy != 0 && img->height() > boxH) {
    top += dy;
    if (top > 0) top = 0;
    if (top < boxH - img->height()) top = boxH - img->height();
  }
  img->move(left, top);
}

void PictureSlot::saveHeld(const QString& target, bool jpeg) {
  WaitCursor wait;
  const std::string bytes = jpeg ? picture::EncodeJpeg(dib_) : picture::EncodeBmp(dib_);
  writeFileSafely(QFile::encodeName(target).toStdString(), bytes);
}

void PictureSlot::SaveasaJPEG1Click() {
  if (dib_.empty()) return;
  // Qt takes the patterns from the last brackets of a filter.
  const QString target = dialogs::saveFileName(
      host_.dialogParent(), QStringLiteral("Save as a JPEG"), QFileInfo(host_.currentFile()).path(),
      QStringLiteral("JPEG images(*.jpg,*.jpeg) (*.jpg *.jpeg)"), QStringLiteral("jpg"));
  if (!target.isEmpty()) saveHeld(target, true);
}

void PictureSlot::SaveasaBMP1Click() {
  if (dib_.empty()) return;
  const QString target = dialogs::saveFileName(
      host_.dialogParent(), QStringLiteral("Save as a BMP"), QFileInfo(host_.currentFile()).path(),
      QStringLiteral("BMP images(*.bmp)"), QStringLiteral("bmp"));
  if (!target.isEmpty()) saveHeld(target, false);
}

void PictureSlot::SetWallpaper(int style) {
  if (dib_.empty()) return;
  picture::SetWallpaper(picture::EncodeBmp(dib_), static_cast<picture::WallpaperStyle>(style));
}

} // namespace quintex
