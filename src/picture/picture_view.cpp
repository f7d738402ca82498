#include "picture/picture_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace quintex::picture {

namespace {
// Scaled copies above this many pixels are not kept; those pictures are drawn part by part.
constexpr qint64 kMaxCachedPixels = qint64{4096} * 4096;
} // namespace

PictureImage::PictureImage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("img"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureImage::setPicture(const QImage& image) {
  image_ = image;
  scaled_ = QPixmap();
  applyAutoSize();
  update();
}

void PictureImage::setStretch(bool on) {
  stretch_ = on;
  update();
}

void PictureImage::setAutoSize(bool on) {
  autoSize_ = on;
  applyAutoSize();
}

void PictureImage::setAlign(Align a) {
  align_ = a;
  if (a == Align::Client && parentWidget()) setGeometry(parentWidget()->rect());
  applyAutoSize();
  update();
}

void PictureImage::applyAutoSize() {
  if (autoSize_ && align_ == Align::None) resize(image_.size());
}

QRect PictureImage::pictureRect() const {
  const QSize natural = image_.size();
  if (natural.isEmpty()) return {};
  if (stretch_) return rect(); // laid out at a scale: the control has the scaled size
  QSize size = natural;
  if (Proportional && (natural.width() > width() || natural.height() > height()))
    size = natural.scaled(this->size(), Qt::KeepAspectRatio);
  if (!Center) return QRect(QPoint(0, 0), size);
  return QRect((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
               size.height());
}

void PictureImage::paintEvent(QPaintEvent* event) {
  if (image_.isNull()) return;
  const QRect target = pictureRect();
  if (target.isEmpty()) return;
  QPainter p(this);
  if (target.size() == image_.size()) {
    p.drawImage(target.topLeft(), image_);
    return;
  }
  if (static_cast<qint64>(target.width()) * target.height() <= kMaxCachedPixels) {
    if (scaled_.size() != target.size())
      scaled_ = QPixmap::fromImage(
          image_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.drawPixmap(target.topLeft(), scaled_);
    return;
  }
  // Very large scales: only the exposed part, from the matching part of the picture.
  const QRect exposed = event->rect().intersected(target);
  const double sx = static_cast<double>(image_.width()) / target.width();
  const double sy = static_cast<double>(image_.height()) / target.height();
  const QRectF source((exposed.x() - target.x()) * sx, (exposed.y() - target.y()) * sy,
                      exposed.width() * sx, exposed.height() * sy);
  p.drawImage(QRectF(exposed), image_, source);
}

void PictureImage::mousePressEvent(QMouseEvent* event) {
  emit mousePressed(event->position().toPoint(), event->button());
}

void PictureImage::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved(event->position().toPoint(), event->buttons());
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("sboximg"));
  setFrameShape(QFrame::NoFrame);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  emit resized();
}

} // namespace quintex::picture
