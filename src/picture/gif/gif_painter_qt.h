#pragma once
// The painter thread of an animated GIF: it runs the animator on its own thread, composes into
// its own screen and hands the newest frame to the UI thread without ever waiting for it (a
// painter blocked on the UI thread could not be stopped from there).
#include "picture/gif/gif_animator.h"
#include "picture/gif/gif_image.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace quintex::picture::gif {

// The painter's clock: a steady clock that stands still while paused, so a paused animation
// goes on where it was; its waits end early on a stop. A manual clock moves only by advance()
// (tests).
class GifPainterClock : public GifClock {
public:
  explicit GifPainterClock(bool manual = false);

  std::int64_t nowMs() override;
  bool wait(std::int64_t ms) override;

  void stop();
  void setPaused(bool paused);
  bool paused() const;
  void advance(std::int64_t ms); // manual clocks only
  bool waiting() const;          // a wait is under way (tests move the clock only then)

private:
  std::int64_t rawLocked() const;
  std::int64_t nowLocked() const;

  const bool manual_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t manualNow_ = 0;
  std::int64_t pausedTotal_ = 0;
  std::int64_t pausedSince_ = 0;
  bool paused_ = false;
  bool stopped_ = false;
  bool waiting_ = false;
};

// The first frame as the viewer draws a still GIF: transparent pixels unpainted.
QImage GifFirstFrame(const TGifGraphic& gif);

class TGIFPainter : public QObject {
  Q_OBJECT
public:
  // The graphic must outlive the painter, or be held by `keep`.
  TGIFPainter(std::shared_ptr<const TGifGraphic> gif, std::unique_ptr<GifPainterClock> clock,
              QObject* parent = nullptr);
  ~TGIFPainter() override; // stops and joins

  void Start();
  // Cuts the current wait short and joins the thread. Safe to call more than once.
  void Stop();
  // An animation nobody sees costs nothing: while paused it neither waits out its delays nor
  // composes.
  void SetPaused(bool paused);
  bool Running() const { return thread_.joinable() && !finished_; }
  // The newest frame handed over and its index (UI thread).
  QImage Frame() const;
  std::size_t FrameIndex() const;
  GifPainterClock& Clock() { return *clock_; }

signals:
  // A new frame is there; several frames composed before the UI thread looks give one signal.
  void FrameReady();

private:
  void deliver();

  std::shared_ptr<const TGifGraphic> gif_;
  std::unique_ptr<GifPainterClock> clock_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
  std::atomic<bool> pending_{false};
  mutable std::mutex frameMutex_;
  QImage frame_;
  std::size_t frameIndex_ = 0;
};

} // namespace quintex::picture::gif
