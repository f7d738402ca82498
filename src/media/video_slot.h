#pragma once
// ScrollAvi: the content pane's video view. The video is drawn at its natural size from the
// top-left corner of Panel1 (white, filling the black scroll box); nothing scales it, and a
// video larger than the pane scrolls.
#include "viewers/content_slot.h"

#include <QSize>

class QScrollArea;
class QVideoWidget;

namespace quintex::media {

class VideoSlot final : public ContentSlot {
public:
  VideoSlot(SlotHost& host, QWidget* parent);
  QWidget* widget() const override;
  QVideoWidget* videoWidget() const { return video_; }
  QWidget* panel() const { return panel_; }
  // Brings the video view to the front of the content pane as the media viewer.
  void bringToFront();

private:
  void fitVideo(QSize size);

  SlotHost& host_;
  QScrollArea* box_ = nullptr;
  QWidget* panel_ = nullptr;
  QVideoWidget* video_ = nullptr;
};

} // namespace quintex::media
