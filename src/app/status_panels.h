#pragma once
// The main window's status bar: eight panels side by side, each as wide as its text plus 20
// pixels once written (50 pixels at start).
#include <QStatusBar>

class QLabel;

namespace quintex {

class StatusPanels : public QStatusBar {
  Q_OBJECT
public:
  static constexpr int kPanelCount = 8;

  explicit StatusPanels(QWidget* parent = nullptr);
  QString panelText(int panel) const;
  int panelWidth(int panel) const;
  // The text, and the panel's width := the text's width + 20 pixels.
  void setPanel(int panel, const QString& text);
  // The text only; the width stays.
  void setPanelTextOnly(int panel, const QString& text);

private:
  QLabel* panels_[kPanelCount];
};

} // namespace quintex
