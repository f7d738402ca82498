#include "status_panels.h"

#include <QLabel>

namespace quintex {

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar1"));
  setSizeGripEnabled(false);
  for (int i = 0; i < kPanelCount; ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("panel%1").arg(i));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setFixedWidth(50);
    label->setTextFormat(Qt::PlainText);
    panels_[i] = label;
    addWidget(label, i == kPanelCount - 1 ? 1 : 0);
  }
  // The last panel takes the rest of the bar, as the last panel of a status bar does.
  panels_[kPanelCount - 1]->setMinimumWidth(50);
  panels_[kPanelCount - 1]->setMaximumWidth(QWIDGETSIZE_MAX);
}

QString StatusPanels::panelText(int panel) const { return panels_[panel]->text(); }

int StatusPanels::panelWidth(int panel) const {
  const QLabel* l = panels_[panel];
  return panel == kPanelCount - 1 ? l->minimumWidth() : l->maximumWidth();
}

void StatusPanels::setPanel(int panel, const QString& text) {
  QLabel* l = panels_[panel];
  l->setText(text);
  const int width = parentWidget() ? parentWidget()->fontMetrics().horizontalAdvance(text) + 20
                                   : l->fontMetrics().horizontalAdvance(text) + 20;
  if (panel == kPanelCount - 1)
    l->setMinimumWidth(width);
  else
    l->setFixedWidth(width);
}

void StatusPanels::setPanelTextOnly(int panel, const QString& text) {
  panels_[panel]->setText(text);
}

} // namespace quintex
