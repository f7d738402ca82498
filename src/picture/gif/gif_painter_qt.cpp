#include "picture/gif/gif_painter_qt.h"

#include "picture/gif/gif_composer.h"

#include <QMetaObject>

#include <chrono>
#include <cstring>

namespace quintex::picture::gif {

namespace {

QImage toImage(const GifComposer& screen) {
  QImage image(screen.width(), screen.height(), QImage::Format_RGBA8888);
  if (image.isNull()) return image;
  if (screen.rgba().empty()) {
    image.fill(Qt::transparent);
    return image;
  }
  const std::size_t stride = std::size_t(screen.width()) * 4;
  for (int y = 0; y < screen.height(); ++y)
    std::memcpy(image.scanLine(y), screen.rgba().data() + stride * y, stride);
  return image;
}

} // namespace

GifPainterClock::GifPainterClock(bool manual) : manual_(manual) {}

std::int64_t GifPainterClock::rawLocked() const {
  if (manual_) return manualNow_;
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t GifPainterClock::nowLocked() const {
  const std::int64_t raw = rawLocked();
  return raw - pausedTotal_ - (paused_ ? raw - pausedSince_ : 0);
}

std::int64_t GifPainterClock::nowMs() {
  std::lock_guard lock(mutex_);
  return nowLocked();
}

bool GifPainterClock::wait(std::int64_t ms) {
  std::unique_lock lock(mutex_);
  const std::int64_t deadline = nowLocked() + ms;
  waiting_ = true;
  for (;;) {
    const std::int64_t now = nowLocked();
    if (stopped_ || (!paused_ && now >= deadline)) break;
    if (paused_ || manual_)
      changed_.wait(lock);
    else
      changed_.wait_for(lock, std::chrono::milliseconds(deadline - now));
  }
  waiting_ = false;
  return !stopped_;
}

bool GifPainterClock::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void GifPainterClock::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

void GifPainterClock::setPaused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    if (paused == paused_) return;
    const std::int64_t raw = rawLocked();
    if (paused)
      pausedSince_ = raw;
    else
      pausedTotal_ += raw - pausedSince_;
    paused_ = paused;
  }
  changed_.notify_all();
}

bool GifPainterClock::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

void GifPainterClock::advance(std::int64_t ms) {
  {
    std::lock_guard lock(mutex_);
    manualNow_ += ms;
  }
  changed_.notify_all();
}

QImage GifFirstFrame(const TGifGraphic& gif) {
  GifComposer screen(gif);
  if (!gif.Images.empty()) screen.compose(0);
  return toImage(screen);
}

TGIFPainter::TGIFPainter(std::shared_ptr<const TGifGraphic> gif,
                         std::unique_ptr<GifPainterClock> clock, QObject* parent)
    : QObject(parent),
      gif_(std::move(gif)),
      clock_(clock ? std::move(clock) : std::make_unique<GifPainterClock>()) {}

TGIFPainter::~TGIFPainter() { Stop(); }

void TGIFPainter::Start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] {
    GifAnimator animator(*gif_);
    animator.run(*clock_, [this](const GifComposer& screen, std::size_t index) {
      QImage image = toImage(screen);
      {
        std::lock_guard lock(frameMutex_);
        frame_ = std::move(image);
        frameIndex_ = index;
      }
      // One queued call at a time; the UI thread takes whatever frame is newest then.
      if (!pending_.exchange(true))
        QMetaObject::invokeMethod(this, &TGIFPainter::deliver, Qt::QueuedConnection);
    });
    finished_ = true;
  });
}

void TGIFPainter::Stop() {
  clock_->stop();
  if (thread_.joinable()) thread_.join();
}

void TGIFPainter::SetPaused(bool paused) { clock_->setPaused(paused); }

QImage TGIFPainter::Frame() const {
  std::lock_guard lock(frameMutex_);
  return frame_;
}

std::size_t TGIFPainter::FrameIndex() const {
  std::lock_guard lock(frameMutex_);
  return frameIndex_;
}

void TGIFPainter::deliver() {
  pending_ = false;
  emit FrameReady();
}

} // namespace quintex::picture::gif
