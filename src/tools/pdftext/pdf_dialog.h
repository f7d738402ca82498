#pragma once
// TfrmPDF: the plain text of a PDF file into a text file. Lives as long as the main window;
// every showing prefills the two paths from the file on show.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quintex {

class TfrmPDF : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPDF(QWidget* parent = nullptr);

  // The main window's CurrentFile, set before each showing.
  QString CurrentFile;

  void FormShow();
  void Button1Click(); // "Extract"
  void Button3Click(); // chooses the input
  void Button4Click(); // chooses the output

  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
};

} // namespace quintex
