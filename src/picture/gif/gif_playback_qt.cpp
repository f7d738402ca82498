#include "picture/gif/gif_playback_qt.h"

namespace quintex::picture::gif {

GifPlayback::GifPlayback(QObject* parent) : QObject(parent) {}

GifPlayback::~GifPlayback() { Clear(); }

void GifPlayback::Load(const QString& path, std::unique_ptr<GifPainterClock> clock) {
  auto gif = std::make_shared<TGifGraphic>();
  gif->LoadFromFile(path.toStdString());
  Clear();
  gif_ = std::move(gif);
  image_ = GifFirstFrame(*gif_);
  const unsigned animate = goAnimate;
  if (gif_->Images.size() > 1 && (gif_->DrawOptions & animate)) {
    painter_ = std::make_unique<TGIFPainter>(gif_, std::move(clock));
    connect(painter_.get(), &TGIFPainter::FrameReady, this, [this] {
      if (!painter_) return;
      image_ = painter_->Frame();
      emit Changed();
    });
    painter_->SetPaused(!shown_);
    painter_->Start();
  }
  emit Changed();
}

void GifPlayback::Clear() {
  if (painter_) {
    painter_->Stop();
    painter_.reset();
  }
  gif_.reset();
  image_ = QImage();
}

QSize GifPlayback::ScreenSize() const {
  return gif_ ? QSize(gif_->Width(), gif_->Height()) : QSize();
}

void GifPlayback::SetShown(bool shown) {
  shown_ = shown;
  if (painter_) painter_->SetPaused(!shown);
}

} // namespace quintex::picture::gif
