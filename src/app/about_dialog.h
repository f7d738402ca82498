#pragma once
#include <QDialog>

namespace quintex {

// "About Quintex": product and version, home page and mail links, one Close button.
class TfrmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAbout(QWidget* parent = nullptr);
};

} // namespace quintex
