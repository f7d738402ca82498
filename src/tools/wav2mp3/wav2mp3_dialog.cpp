/*
 * Builds the converter dialog and runs conversions from it. Showing it fills both paths from
 * CurrentFile, and the two "..." buttons change them. EncodeClick passes the paths to
 * convertWavToMp3 on the GUI thread; the callback it supplies moves the progress bar and carries a
 * Cancel back as false. Success and cancellation end silently, other outcomes in a message box.
 */
#include "tools/wav2mp3/wav2mp3_dialog.h"

#include "platform/dialogs.h"
#include "platform/wait_cursor.h"
#include "tools/wav2mp3/wav2mp3.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QShowEvent>

namespace quintex {
namespace {

// The path with its extension (from the last dot of the name) changed to ".mp3".
QString withMp3Extension(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  // The dot must come after the first character of the file name, so dots in directories and
  // leading dots are left alone: "/x/a.wav" becomes "/x/a.mp3", "/a.b/song" becomes
  // "/a.b/song.mp3" and "/x/.wav" becomes "/x/.wav.mp3".
  return (dot > slash + 1 ? path.left(dot) : path) + QStringLiteral(".mp3");
}

} // namespace

TFormWav2Mp3::TFormWav2Mp3(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFormWav2Mp3"));
  setWindowTitle(QStringLiteral("Wav to MP3"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // The widgets are children of the dialog, which deletes them; the member pointers own nothing.
  auto* label1 = new QLabel(QStringLiteral("Input file (*.wav)"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Browser = new QPushButton(QStringLiteral("..."), this);
  Browser->setObjectName(QStringLiteral("Browser"));
  auto* label2 = new QLabel(QStringLiteral("Output file (*.mp3)"), this);
  label2->setObjectName(QStringLiteral("Label2"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Button1 = new QPushButton(QStringLiteral("..."), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Encode = new QPushButton(QStringLiteral("Convert"), this);
  Encode->setObjectName(QStringLiteral("Encode"));
  Encode->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Close"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  // Push buttons in a QDialog are auto-default and would take over Enter when focused. With that
  // off, Enter keeps meaning Convert.
  for (QPushButton* b : {Browser, Button1, Button2}) b->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label1, 0, 0, 1, 2);
  grid->addWidget(Edit1, 1, 0);
  grid->addWidget(Browser, 1, 1);
  grid->addWidget(label2, 2, 0, 1, 2);
  grid->addWidget(Edit2, 3, 0);
  grid->addWidget(Button1, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Encode);
  buttons->addWidget(Button2);
  grid->addLayout(buttons, 4, 0, 1, 2);
  grid->setColumnMinimumWidth(0, 360);

  connect(Encode, &QPushButton::clicked, this, [this] { EncodeClick(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::close);
  connect(Browser, &QPushButton::clicked, this, [this] { BrowserClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TFormWav2Mp3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Refilling the fields then would throw away paths the user has edited.
  if (!event->spontaneous()) FormShow();
}

void TFormWav2Mp3::FormShow() {
  // QFileInfo reports the suffix "wav" even for a file named just ".wav", so the name is checked
  // as well.
  if (QFileInfo(CurrentFile).suffix().toLower() == QLatin1String("wav") &&
      QFileInfo(CurrentFile).fileName() != QLatin1String(".wav")) {
    Edit1->setText(CurrentFile);
    Edit2->setText(withMp3Extension(CurrentFile));
  } else {
    // Removes the paths left from an earlier showing; EncodeClick does nothing while either field
    // is empty.
    Edit1->clear();
    Edit2->clear();
  }
}

void TFormWav2Mp3::BrowserClick() {
  QFileDialog d(this, QStringLiteral("Open a Wav file"), QFileInfo(Edit1->text()).path(),
                QStringLiteral("wav(*.wav)"));
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::ExistingFile);
  d.setDefaultSuffix(QStringLiteral("wav"));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  const QString chosen = QDir::toNativeSeparators(d.selectedFiles().first());
  Edit1->setText(chosen);
  // A new input always replaces the output path, even one typed by hand, so the input has to be
  // chosen first.
  Edit2->setText(withMp3Extension(chosen));
}

void TFormWav2Mp3::Button1Click() {
  const QString chosen = dialogs::saveFileName(this, QStringLiteral("Save as a MP3"), Edit2->text(),
                                               QStringLiteral("MP3(*.mp3)"), QStringLiteral("mp3"));
  // An empty result keeps the output path that was there.
  if (!chosen.isEmpty()) Edit2->setText(chosen);
}

void TFormWav2Mp3::EncodeClick() {
  if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) return;
  // Set before the conversion runs, so it holds this path even if the conversion then fails or is
  // cancelled.
  OutputFile = Edit2->text();
  tools::Wav2Mp3Result result;
  {
    // The wait cursor and progress dialog live only in this block, so both are gone before a
    // message box can appear.
    WaitCursor wait;
    // Progress with Cancel only for a conversion that takes more than a second.
    QProgressDialog progress(QStringLiteral("Converting..."), QStringLiteral("Cancel"), 0, 1000,
                             this);
    // For a modal progress dialog setValue also processes pending events, which is how a click on
    // Cancel gets through while the conversion occupies the GUI thread. The modality also keeps
    // the user from pressing Convert again meanwhile.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    // Otherwise the dialog would reset and hide itself on reaching 1000, although the encoder's
    // flush and the commit are still to come.
    progress.setAutoReset(false);
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    result = tools::convertWavToMp3(
        Edit1->text().toStdString(), OutputFile.toStdString(),
        [&](std::uint64_t done, std::uint64_t total) {
          // Updates at most every 50 ms, because handling events after each small chunk would slow
          // the conversion. Cancel is therefore also noticed only at these updates.
          if (sinceUpdate.elapsed() < 50) return true;
          sinceUpdate.restart();
          // Scales to the bar's 0 to 1000: 10 MB done of 40 MB gives 250. WAV sizes fit in 32
          // bits, so the 64-bit product cannot overflow.
          progress.setValue(total ? static_cast<int>(done * 1000 / total) : 0);
          return !progress.wasCanceled();
        });
  }
  if (result.status == tools::Wav2Mp3Status::Ok || result.status == tools::Wav2Mp3Status::Cancelled)
    return;
  dialogs::information(this, QStringLiteral("Wav2Mp3 ERROR"),
                       QString::fromStdString(tools::wav2Mp3Message(result)));
}

} // namespace quintex
