/*
 * Collects an input and an output path and runs the extraction on the calling thread, with a
 * progress dialog fed from its callback. Each showing by the program fills the paths from
 * CurrentFile, which must be set beforehand; the two browse buttons or typing may then change
 * them. The paths go to the extraction as they stand in the fields, and its status decides which
 * message, if any, follows.
 */
#include "tools/pdftext/pdf_dialog.h"

#include "platform/dialogs.h"
#include "platform/wait_cursor.h"
#include "tools/pdftext/pdf_text.h"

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

TfrmPDF::TfrmPDF(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmPDF"));
  setWindowTitle(QStringLiteral("Extract plain text from PDF"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* label1 = new QLabel(QStringLiteral("Input file name(PDF):"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Button3 = new QPushButton(QStringLiteral("..."), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  auto* label2 = new QLabel(QStringLiteral("Output file name(TXT):"), this);
  label2->setObjectName(QStringLiteral("Label2"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Button4 = new QPushButton(QStringLiteral("..."), this);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button1 = new QPushButton(QStringLiteral("Extract"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Close"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  // Leaves Extract as the button Enter presses, even while one of these has the focus.
  for (QPushButton* b : {Button2, Button3, Button4}) b->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label1, 0, 0, 1, 2);
  grid->addWidget(Edit1, 1, 0);
  grid->addWidget(Button3, 1, 1);
  grid->addWidget(label2, 2, 0, 1, 2);
  grid->addWidget(Edit2, 3, 0);
  grid->addWidget(Button4, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  grid->addLayout(buttons, 4, 0, 1, 2);
  grid->setColumnMinimumWidth(0, 360);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::close);
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Skipping them keeps paths the user has typed from being overwritten.
void TfrmPDF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// The suffix is compared without regard to case, and the output name is appended rather than
// exchanged: "report.PDF" gives "report.PDF.txt". For any other file both fields are emptied, so
// no paths from an earlier showing remain.
void TfrmPDF::FormShow() {
  if (QFileInfo(CurrentFile).suffix().toLower() == QLatin1String("pdf")) {
    Edit1->setText(CurrentFile);
    Edit2->setText(CurrentFile + QStringLiteral(".txt"));
  } else {
    Edit1->clear();
    Edit2->clear();
  }
}

void TfrmPDF::Button3Click() {
  QFileDialog d(this, QStringLiteral("Open a PDF"), QFileInfo(Edit1->text()).path(),
                QStringLiteral("pdf(*.pdf)"));
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::ExistingFile);
  d.setDefaultSuffix(QStringLiteral("pdf"));
  // Cancelling the file dialog leaves the path in the field as it was.
  if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
    Edit1->setText(QDir::toNativeSeparators(d.selectedFiles().first()));
}

void TfrmPDF::Button4Click() {
  const QString chosen = dialogs::saveFileName(this, QStringLiteral("Save as a TXT"), Edit2->text(),
                                               QStringLiteral("TXT(*.txt)"), QStringLiteral("txt"));
  if (!chosen.isEmpty()) Edit2->setText(chosen);
}

void TfrmPDF::Button1Click() {
  // Declared outside the block so that it outlives the wait cursor and the progress dialog; both
  // are gone before a message box opens.
  tools::PdfTextResult result;
  {
    WaitCursor wait;
    // Progress with Cancel only for an extraction that takes more than a second.
    QProgressDialog progress(QStringLiteral("Extracting text..."), QStringLiteral("Cancel"), 0,
                             1000, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    // Reaching the maximum must not reset the dialog, as a reset also clears the cancelled state
    // that the callback reads.
    progress.setAutoReset(false);
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    result = tools::extractPdfText(
        Edit1->text().toStdString(), Edit2->text().toStdString(),
        [&](std::uint64_t done, std::uint64_t total) {
          // At most one update every 50 ms keeps the repainting from slowing the extraction. A
          // call in between returns true without looking at Cancel, so a click takes effect at a
          // later update.
          if (sinceUpdate.elapsed() < 50) return true;
          sinceUpdate.restart();
          // Progress is in thousandths: 300000 of 1200000 bytes gives 250. As the dialog is modal,
          // setValue also processes pending events, which is how a click on Cancel gets through
          // while this thread is busy.
          progress.setValue(total ? static_cast<int>(done * 1000 / total) : 0);
          return !progress.wasCanceled();
        });
  }
  // The user asked for the stop, so no message follows.
  if (result.status == tools::PdfTextStatus::Cancelled) return;
  if (result.status == tools::PdfTextStatus::Ok)
    dialogs::showMessage(this, QStringLiteral("Extract OK!"));
  else
    dialogs::showMessage(this, QString::fromStdString(tools::pdfTextMessage(result)));
}

} // namespace quintex
