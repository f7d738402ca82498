#pragma once
// TFormWav2Mp3: a PCM WAV file into a 192 kbit/s MP3. Lives as long as the main window; every
// showing prefills the two paths from the file on show.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quintex {

class TFormWav2Mp3 : public QDialog {
  Q_OBJECT
public:
  explicit TFormWav2Mp3(QWidget* parent = nullptr);

  // The main window's CurrentFile, set before each showing.
  QString CurrentFile;
  // The output path of the last conversion.
  QString OutputFile;

  void FormShow();
  void EncodeClick();
  void BrowserClick();
  void Button1Click();

  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
  QPushButton *Browser = nullptr, *Button1 = nullptr, *Encode = nullptr, *Button2 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
};

} // namespace quintex
