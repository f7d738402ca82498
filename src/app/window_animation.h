#pragma once
// The opening and closing animations of the main window. A maximised window cannot be moved
// or resized by the program, so the animation is a reveal (opening) or cover (closing) of the
// window's content by an overlay, in the direction of the setting:
//   1 from the centre to the border, 2 from the top-left to the bottom-right,
//   3 from left to right, 4 from top to bottom; any other value: no animation.
#include <QPainterPath>
#include <QRect>
#include <QWidget>

class QVariantAnimation;

namespace quintex {

inline constexpr int kAnimationMs = 2000;

bool isAnimated(int mode);
// The part of a w x h window that an opening animation shows at `progress` (0..1).
QRect revealedRect(int mode, int w, int h, double progress);

enum class AnimationKind { Opening, Closing };
// What hides the content at `progress`: opening reveals revealedRect; closing shrinks the
// window into its centre (mode 1) or wipes it away in the mode's direction (2 to 4).
QPainterPath coveredArea(AnimationKind kind, int mode, int w, int h, double progress);

class WindowAnimation : public QWidget {
  Q_OBJECT
public:
  using Kind = AnimationKind;
  // Covers `window` at once and animates; deletes itself at the end (after `finished`).
  WindowAnimation(QWidget* window, Kind kind, int mode);
  Kind kind() const { return kind_; }
  int mode() const { return mode_; }
  double progress() const { return progress_; }

signals:
  void finished();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  Kind kind_;
  int mode_;
  double progress_ = 0;
  QVariantAnimation* animation_;
};

} // namespace quintex
