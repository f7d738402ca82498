#pragma once
// What the picture slot holds for a GIF: the graphic, the frame to draw now and, for an
// animation, its painter. Loading another file or clearing stops and joins the painter before
// its graphic goes.
#include "picture/gif/gif_image.h"
#include "picture/gif/gif_painter_qt.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace quintex::picture::gif {

class GifPlayback : public QObject {
  Q_OBJECT
public:
  explicit GifPlayback(QObject* parent = nullptr);
  ~GifPlayback() override;

  // Reads `path` and starts drawing it. Throws GifError with the reader's text; nothing
  // changes then. `clock` replaces the painter's real clock (tests).
  void Load(const QString& path, std::unique_ptr<GifPainterClock> clock = nullptr);
  void Clear();

  bool Empty() const { return !gif_; }
  QSize ScreenSize() const;
  bool Animated() const { return painter_ != nullptr; }
  // The frame to draw: transparent pixels have alpha 0 and are left unpainted.
  QImage Image() const { return image_; }
  // While the picture is not in front or the window is minimised the animation pauses, and it
  // goes on where it was when shown again.
  void SetShown(bool shown);
  TGIFPainter* Painter() const { return painter_.get(); }

signals:
  void Changed();

private:
  std::shared_ptr<TGifGraphic> gif_;
  std::unique_ptr<TGIFPainter> painter_;
  QImage image_;
  bool shown_ = true;
};

} // namespace quintex::picture::gif
