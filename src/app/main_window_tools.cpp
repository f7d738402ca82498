// The Tools menu's small tools: number converter, ASCII table, PDF text, file name manager and
// WAV to MP3.
#include "main_window.h"

#include "tools/convert/ascii_dialog.h"
#include "tools/convert/convert_dialog.h"
#include "tools/pdftext/pdf_dialog.h"
#include "tools/rename/rename_dialog.h"
#include "tools/wav2mp3/wav2mp3_dialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace quintex {
namespace {

void centreOn(QDialog& dialog, const QRect& area) {
  dialog.adjustSize();
  QRect frame = dialog.frameGeometry();
  frame.moveCenter(area.center());
  dialog.move(frame.topLeft());
}

QRect desktopArea(const QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void TForm1::connectTools() {
  auto on = [this](QAction* item, void (TForm1::*handler)()) {
    item->setEnabled(true);
    connect(item, &QAction::triggered, this,
            [this, handler] { guard([&] { (this->*handler)(); }); });
  };
  on(Menu.convert1, &TForm1::convert1Click);
  on(Menu.Asciitable1, &TForm1::Asciitable1Click);
  on(Menu.ExtracttextfromPDF1, &TForm1::ExtracttextfromPDF1Click);
  on(Menu.FileNamemanager1, &TForm1::FileNamemanager1Click);
  on(Menu.ConvertWAVtoMP31, &TForm1::ConvertWAVtoMP31Click);
}

// The converter and the table are made for one use and destroyed when they close.
void TForm1::convert1Click() {
  TfrmConvert dialog(this);
  centreOn(dialog, desktopArea(this));
  dialog.exec();
}

void TForm1::Asciitable1Click() {
  TfrmAscii dialog(this);
  centreOn(dialog, desktopArea(this));
  dialog.exec();
}

void TForm1::ExtracttextfromPDF1Click() {
  frmPDF->CurrentFile = CurrentFile;
  frmPDF->exec();
}

void TForm1::FileNamemanager1Click() {
  centreOn(*frmRenamer, frameGeometry());
  frmRenamer->exec();
}

void TForm1::ConvertWAVtoMP31Click() {
  FormWav2Mp3->CurrentFile = CurrentFile;
  FormWav2Mp3->exec();
}

} // namespace quintex
