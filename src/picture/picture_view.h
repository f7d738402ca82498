#pragma once
// The picture area: `sboximg`, a black box without scroll bars, and inside it `img`, which
// draws the held picture with the image control's flags (Center, Proportional, Stretch,
// AutoSize, Align) and reports the mouse for panning.
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace quintex::picture {

class PictureImage : public QWidget {
  Q_OBJECT
public:
  enum class Align { None, Client };
  explicit PictureImage(QWidget* parent = nullptr);

  void setPicture(const QImage& image);
  const QImage& picture() const { return image_; }

  bool Center = true;
  bool Proportional = true;
  void setStretch(bool on);
  bool stretch() const { return stretch_; }
  // With AutoSize on and Align none the control takes the picture's size.
  void setAutoSize(bool on);
  bool autoSize() const { return autoSize_; }
  void setAlign(Align a);
  Align align() const { return align_; }

  // Where the picture is drawn inside the control.
  QRect pictureRect() const;

signals:
  void mousePressed(QPoint pos, Qt::MouseButton button);
  void mouseMoved(QPoint pos, Qt::MouseButtons buttons);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  void applyAutoSize();

  QImage image_;
  // The picture at the size last drawn, so that a drag repaints without scaling again.
  QPixmap scaled_;
  bool stretch_ = false;
  bool autoSize_ = false;
  Align align_ = Align::None;
};

class PictureBox : public QFrame {
  Q_OBJECT
public:
  explicit PictureBox(QWidget* parent = nullptr);

signals:
  void resized();

protected:
  void resizeEvent(QResizeEvent* event) override;
};

} // namespace quintex::picture
