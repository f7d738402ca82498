#pragma once
#include <QWidget>

namespace quintex {

// The start-up window: borderless, 300 x 225, corners cut round, shown until the main window
// has applied its settings.
class TfrmWelcome : public QWidget {
  Q_OBJECT
public:
  explicit TfrmWelcome(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPixmap picture_;
};

} // namespace quintex
