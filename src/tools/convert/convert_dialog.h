#pragma once
// TfrmConvert, the number converter: created per use, shown modal, destroyed on close.
#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace quintex {

class TfrmConvert : public QDialog {
  Q_OBJECT
public:
  explicit TfrmConvert(QWidget* parent = nullptr);

  void Button2Click(); // ">>To"
  void Button3Click(); // "Cl&ear"

  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
  QRadioButton *rb1 = nullptr, *ro1 = nullptr, *rd1 = nullptr, *rh1 = nullptr;
  QRadioButton *rb2 = nullptr, *ro2 = nullptr, *rd2 = nullptr, *rh2 = nullptr;
};

} // namespace quintex
