// The number converter, ASCII table, PDF text and WAV to MP3 dialogs from the Tools menu.
#include "tool_dialogs_fixture.h"
#include "tools/convert/ascii_dialog.h"
#include "tools/convert/convert_dialog.h"
#include "tools/pdftext/pdf_dialog.h"
#include "tools/wav2mp3/wav2mp3_dialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace quintex::test {
namespace {

using ToolDialogs = ToolDialogTest;

void click(QWidget& parent, const char* name) {
  auto* b = parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
  ASSERT_NE(b, nullptr) << name;
  // Near the left edge: a radio button takes clicks on its circle and text only.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

TEST_F(ToolDialogs, ConverterConvertsAndStartsEmptyEachTime) {
  start();
  for (const char* name :
       {"convert1", "Asciitable1", "ExtracttextfromPDF1", "FileNamemanager1", "ConvertWAVtoMP31"})
    EXPECT_TRUE(menuAction(name)->isEnabled()) << name;

  ASSERT_TRUE(withModal<TfrmConvert>("convert1", [](TfrmConvert& d) {
    EXPECT_EQ(d.windowTitle(), "Number Convert");
    EXPECT_TRUE(d.rd1->isChecked());
    EXPECT_TRUE(d.rh2->isChecked());
    QTest::keyClicks(d.Edit1, "255");
    click(d, "Button2");
    EXPECT_EQ(d.Edit2->text(), "FF");
    // Typed small letters show as capitals.
    d.Edit1->clear();
    QTest::keyClicks(d.Edit1, "ff");
    EXPECT_EQ(d.Edit1->text(), "FF");
    click(d, "rh1");
    click(d, "rb2");
    click(d, "Button2");
    EXPECT_EQ(d.Edit2->text(), "11111111");
    d.Edit1->clear();
    QTest::keyClicks(d.Edit1, "-5");
    click(d, "rd1");
    click(d, "rh2");
    click(d, "Button2");
    EXPECT_EQ(d.Edit2->text(), "-19");
    // Clear empties the number only.
    click(d, "Button3");
    EXPECT_EQ(d.Edit1->text(), "");
    EXPECT_EQ(d.Edit2->text(), "-19");
    click(d, "rb1");
    click(d, "rd2");
  }));
  // Destroyed on close: the second opening starts from the defaults.
  EXPECT_EQ(window->findChild<TfrmConvert*>(), nullptr);
  ASSERT_TRUE(withModal<TfrmConvert>("convert1", [](TfrmConvert& d) {
    EXPECT_EQ(d.Edit1->text(), "");
    EXPECT_EQ(d.Edit2->text(), "");
    EXPECT_TRUE(d.rd1->isChecked());
    EXPECT_TRUE(d.rh2->isChecked());
  }));
}

TEST_F(ToolDialogs, AsciiTableShowsItsFileUnchanged) {
  start();
  QFile f(dataFile("ini/ascii.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QString want = QString::fromUtf8(f.readAll());
  want.replace("\r\n", "\n");
  ASSERT_TRUE(withModal<TfrmAscii>("Asciitable1", [&](TfrmAscii& d) {
    EXPECT_EQ(d.windowTitle(), "ASCII Table");
    EXPECT_EQ(d.findChild<QLabel*>("Label1")->text(), "HexValue   DecValue   Char   Name   Ctrl");
    EXPECT_EQ(d.Memo1->toPlainText(), want);
    EXPECT_TRUE(d.Memo1->isReadOnly());
  }));
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(window->findChild<TfrmAscii*>(), nullptr);
}

TEST_F(ToolDialogs, AsciiTableWithoutItsFile) {
  start();
  ASSERT_TRUE(QFile::remove(dataFile("ini/ascii.txt")));
  ASSERT_TRUE(withModal<TfrmAscii>("Asciitable1",
                                   [&](TfrmAscii& d) { EXPECT_EQ(d.Memo1->toPlainText(), ""); }));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Quintex: "));
  EXPECT_TRUE(messages[0].contains(dataFile("ini/ascii.txt")));
  EXPECT_TRUE(messages[0].contains("No such file or directory"));
}

TEST_F(ToolDialogs, PdfDialogPrefillsAndExtracts) {
  start();
  const QString pdf = makeFile("Report.PDF", [] {
    QFile f(QString::fromLatin1(QUINTEX_TEST_FIXTURES_DIR) + "/pdftext/hello.pdf");
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }());
  window->CurrentFile = pdf;
  ASSERT_TRUE(withModal<TfrmPDF>("ExtracttextfromPDF1", [&](TfrmPDF& d) {
    EXPECT_EQ(d.windowTitle(), "Extract plain text from PDF");
    EXPECT_EQ(d.Edit1->text(), pdf);
    EXPECT_EQ(d.Edit2->text(), pdf + ".txt");
    click(d, "Button1");
  }));
  EXPECT_EQ(messages, QStringList{"Quintex: Extract OK!"});
  QFile out(pdf + ".txt");
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "\r\nHello\r\n");

  // Every showing prefills again; a file that is no PDF empties both paths.
  messages.clear();
  window->CurrentFile = makeFile("notes.txt");
  ASSERT_TRUE(withModal<TfrmPDF>("ExtracttextfromPDF1", [&](TfrmPDF& d) {
    EXPECT_EQ(d.Edit1->text(), "");
    EXPECT_EQ(d.Edit2->text(), "");
    d.Edit1->setText(work() + "/missing.pdf");
    d.Edit2->setText(work() + "/missing.txt");
    click(d, "Button1");
    d.Edit1->setText(pdf);
    d.Edit2->setText(pdf);
    click(d, "Button1");
  }));
  EXPECT_EQ(messages, (QStringList{"Quintex: Unable to open the input file!",
                                   "Quintex: The output file must not be the input file!"}));
  EXPECT_FALSE(QFile::exists(work() + "/missing.txt"));
}

TEST_F(ToolDialogs, WavDialogPrefillsAndReportsInItsBoxes) {
  start();
  const QString song = work() + "/song.WAV";
  runCommand(("sox -n -r 44100 -c 1 -b 16 '" + song + "' synth 0.3 sine 440").toStdString());
  window->CurrentFile = song;
  ASSERT_TRUE(withModal<TFormWav2Mp3>("ConvertWAVtoMP31", [&](TFormWav2Mp3& d) {
    EXPECT_EQ(d.windowTitle(), "Wav to MP3");
    EXPECT_EQ(d.Edit1->text(), song);
    EXPECT_EQ(d.Edit2->text(), work() + "/song.mp3");
    click(d, "Encode");
    EXPECT_EQ(d.OutputFile, work() + "/song.mp3");
  }));
  EXPECT_TRUE(messages.isEmpty()); // nothing is shown on success
  EXPECT_GT(QFileInfo(work() + "/song.mp3").size(), 1000);

  const QString slow = work() + "/slow.wav";
  runCommand(("sox -n -r 22050 -c 1 -b 16 '" + slow + "' synth 0.3 sine 440").toStdString());
  window->CurrentFile = makeFile("x.txt");
  ASSERT_TRUE(withModal<TFormWav2Mp3>("ConvertWAVtoMP31", [&](TFormWav2Mp3& d) {
    EXPECT_EQ(d.Edit1->text(), "");
    EXPECT_EQ(d.Edit2->text(), "");
    click(d, "Encode"); // empty paths: nothing happens
    d.Edit1->setText(slow);
    d.Edit2->setText(work() + "/slow.mp3");
    click(d, "Encode");
    d.Edit1->setText(work() + "/song.mp3");
    click(d, "Encode");
    d.Edit1->setText(work() + "/none.wav");
    click(d, "Encode");
  }));
  EXPECT_EQ(messages, (QStringList{"Wav2Mp3 ERROR: Unsuported sample rate",
                                   "Wav2Mp3 ERROR: This is not a valid Wave file",
                                   "Wav2Mp3 ERROR: Unable to open the input file!"}));
  EXPECT_FALSE(QFile::exists(work() + "/slow.mp3"));
}

} // namespace
} // namespace quintex::test
