/*
 * Builds the video view as three nested widgets, a scroll box holding a panel holding the video,
 * and sizes the inner two from the video sink. Each new size reported by the sink reaches fitVideo
 * through the event loop. bringToFront shows the box in the host's pane and then claims the front
 * for the media viewer.
 */
#include "video_slot.h"

#include <QScrollArea>
#include <QVideoSink>
#include <QVideoWidget>

namespace quintex::media {

VideoSlot::VideoSlot(SlotHost& host, QWidget* parent) : host_(host) {
  box_ = new QScrollArea(parent);
  box_->setObjectName(QStringLiteral("ScrollAvi"));
  box_->setFrameShape(QFrame::NoFrame);
  QPalette black = box_->palette();
  black.setColor(QPalette::Window, Qt::black);
  box_->setPalette(black);
  box_->setBackgroundRole(QPalette::Window);
  box_->setAutoFillBackground(true);
  box_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The panel grows to fill the box, but not below its minimum size; fitVideo raises that minimum,
  // which is what makes a large video scroll.
  box_->setWidgetResizable(true);

  panel_ = new QWidget;
  panel_->setObjectName(QStringLiteral("Panel1"));
  QPalette white = panel_->palette();
  white.setColor(QPalette::Window, Qt::white);
  panel_->setPalette(white);
  panel_->setAutoFillBackground(true);
  box_->setWidget(panel_);

  video_ = new QVideoWidget(panel_);
  video_->setObjectName(QStringLiteral("mpVideo"));
  video_->setAspectRatioMode(Qt::IgnoreAspectRatio);
  // Takes no space until the first size arrives.
  video_->setGeometry(0, 0, 0, 0);
  // Queued: the sink announces a new size while it holds the lock that videoSize() takes.
  QObject::connect(
      video_->videoSink(), &QVideoSink::videoSizeChanged, video_,
      [this] { fitVideo(video_->videoSink()->videoSize()); }, Qt::QueuedConnection);
}

QWidget* VideoSlot::widget() const { return box_; }

void VideoSlot::fitVideo(QSize size) {
  // An invalid size has a negative side; the last geometry is kept then.
  if (!size.isValid()) return;
  video_->setGeometry(0, 0, size.width(), size.height());
  panel_->setMinimumSize(size);
}

void VideoSlot::bringToFront() {
  panel_->repaint();
  host_.showInPane(box_);
  host_.takeFront(*this, ViewerKind::Media);
}

} // namespace quintex::media
