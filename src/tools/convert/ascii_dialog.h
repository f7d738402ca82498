#pragma once
// TfrmAscii, the ASCII table: ini/ascii.txt of the data folder under a fixed column header.
// Created per use, shown modal, destroyed on close.
#include <QDialog>

class QPlainTextEdit;

namespace quintex {

class TfrmAscii : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAscii(QWidget* parent = nullptr);
  QPlainTextEdit* Memo1 = nullptr;

private:
  void FormCreate();
};

} // namespace quintex
