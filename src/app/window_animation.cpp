#include "window_animation.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace quintex {

bool isAnimated(int mode) { return mode >= 1 && mode <= 4; }

QRect revealedRect(int mode, int w, int h, double progress) {
  const int pw = static_cast<int>(w * progress + 0.5);
  const int ph = static_cast<int>(h * progress + 0.5);
  switch (mode) {
  case 1:
    return QRect((w - pw) / 2, (h - ph) / 2, pw, ph);
  case 2:
    return QRect(0, 0, pw, ph);
  case 3:
    return QRect(0, 0, pw, h);
  case 4:
    return QRect(0, 0, w, ph);
  default:
    return QRect(0, 0, w, h);
  }
}

QPainterPath coveredArea(AnimationKind kind, int mode, int w, int h, double progress) {
  QPainterPath cover;
  cover.setFillRule(Qt::OddEvenFill);
  if (kind == AnimationKind::Closing && mode != 1) {
    cover.addRect(revealedRect(mode, w, h, progress));
    return cover;
  }
  const double shown = kind == AnimationKind::Opening ? progress : 1.0 - progress;
  cover.addRect(QRect(0, 0, w, h));
  cover.addRect(revealedRect(mode, w, h, shown));
  return cover;
}

WindowAnimation::WindowAnimation(QWidget* window, Kind kind, int mode)
    : QWidget(window), kind_(kind), mode_(mode), animation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("windowAnimation"));
  setGeometry(window->rect());
  window->installEventFilter(this);
  raise();
  show();
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(kAnimationMs);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    progress_ = v.toDouble();
    update();
  });
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    hide();
    emit finished();
    deleteLater();
  });
  animation_->start();
}

bool WindowAnimation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  return false;
}

void WindowAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillPath(coveredArea(kind_, mode_, width(), height(), progress_),
             palette().color(QPalette::Window).darker(105));
}

} // namespace quintex
